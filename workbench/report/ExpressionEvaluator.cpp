#include "ExpressionTree.h"

#include "Formats.h"
#include "ValueFormat.h"

#include <cmath>

namespace Report {

namespace Values {

// Booleans count as numbers in operators (true is 1).
bool isNumeric(const QVariant &v)
{
    return ValueFormat::isNumber(v) || v.typeId() == QMetaType::Bool;
}

static bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

double toDouble(const QVariant &v)
{
    if (isDate(v))
        return ValueFormat::toSerial(v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime());
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        t.replace(Formats::decimalSeparator(), QLatin1Char('.'));
        return t.toDouble();
    }
    return v.toDouble();
}

QString toText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (isNumeric(v) || isDate(v))
        return ValueFormat::format(v, DisplayFormat());
    return v.toString();
}

int compare(const QVariant &a, const QVariant &b)
{
    if (isText(a) && isText(b))
        return QString::compare(a.toString(), b.toString());
    if (isText(a) || isText(b))
        return QString::compare(toText(a), toText(b));
    const double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace Values

namespace {

using namespace Values;

QVariant callFunction(const ExprNode &n, ExprEnvironment &env)
{
    if (n.function == Function::Iif) {
        const QVariant c = evaluateNode(*n.args.at(0), env);
        return evaluateNode(*n.args.at(c.toBool() ? 1 : 2), env);
    }
    QVariantList a;
    for (const ExprPtr &arg : n.args)
        a.append(evaluateNode(*arg, env));
    switch (n.function) {
    case Function::Iif: break;
    case Function::FormatFloat:
        return ValueFormat::formatFloat(a.at(0).toString(), toDouble(a.at(1)), Formats::decimalSeparator(),
                                        Formats::thousandsSeparator());
    case Function::FormatDateTime: {
        const QVariant &v = a.at(1);
        const QDateTime moment = v.typeId() == QMetaType::QDate       ? v.toDate().startOfDay()
                                 : v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                                      : ValueFormat::fromSerial(toDouble(v));
        return ValueFormat::formatDateTime(a.at(0).toString(), moment);
    }
    case Function::IntToStr: return QString::number(qint64(toDouble(a.at(0))));
    case Function::FloatToStr: return ValueFormat::plainNumber(toDouble(a.at(0)));
    case Function::DateToStr: return toText(a.at(0));
    case Function::Trim: return toText(a.at(0)).trimmed();
    case Function::UpperCase: return toText(a.at(0)).toUpper();
    case Function::LowerCase: return toText(a.at(0)).toLower();
    case Function::Round: return double(std::llround(toDouble(a.at(0))));
    case Function::Abs: return std::fabs(toDouble(a.at(0)));
    case Function::Copy:
        return toText(a.at(0)).mid(qsizetype(toDouble(a.at(1))) - 1, qsizetype(toDouble(a.at(2))));
    }
    return QVariant();
}

QVariant evaluateBinary(const ExprNode &n, ExprEnvironment &env)
{
    switch (n.op) {
    case BinaryOp::And:
        return evaluateNode(*n.args.at(0), env).toBool() && evaluateNode(*n.args.at(1), env).toBool();
    case BinaryOp::Or:
        return evaluateNode(*n.args.at(0), env).toBool() || evaluateNode(*n.args.at(1), env).toBool();
    default: break;
    }
    const QVariant a = evaluateNode(*n.args.at(0), env);
    const QVariant b = evaluateNode(*n.args.at(1), env);
    switch (n.op) {
    case BinaryOp::Equal: return compare(a, b) == 0;
    case BinaryOp::NotEqual: return compare(a, b) != 0;
    case BinaryOp::Less: return compare(a, b) < 0;
    case BinaryOp::Greater: return compare(a, b) > 0;
    case BinaryOp::LessOrEqual: return compare(a, b) <= 0;
    case BinaryOp::GreaterOrEqual: return compare(a, b) >= 0;
    default: break;
    }
    if (n.op == BinaryOp::Add && (isText(a) || isText(b)))
        return toText(a) + toText(b);
    const double x = toDouble(a), y = toDouble(b);
    switch (n.op) {
    case BinaryOp::Add: return x + y;
    case BinaryOp::Subtract: return x - y;
    case BinaryOp::Multiply: return x * y;
    case BinaryOp::Divide: return y == 0 ? QVariant() : QVariant(x / y);
    case BinaryOp::IntDivide: return qint64(y) == 0 ? QVariant() : QVariant(qint64(x) / qint64(y));
    case BinaryOp::Modulo: return qint64(y) == 0 ? QVariant() : QVariant(qint64(x) % qint64(y));
    default: return QVariant();
    }
}

} // namespace

QVariant evaluateNode(const ExprNode &n, ExprEnvironment &env)
{
    switch (n.kind) {
    case ExprNode::Const:
        return n.value;
    case ExprNode::Field: {
        const int row = env.row(n.dataset);
        if (row < 0 || row >= n.dataset->rowCount())
            return QVariant();
        return n.dataset->value(row, n.field);
    }
    case ExprNode::Var: {
        bool known = false;
        return env.variable(n.name, &known);
    }
    case ExprNode::Neg:
        return -toDouble(evaluateNode(*n.args.at(0), env));
    case ExprNode::Not:
        return !evaluateNode(*n.args.at(0), env).toBool();
    case ExprNode::Binary:
        return evaluateBinary(n, env);
    case ExprNode::Call:
        return callFunction(n, env);
    case ExprNode::Agg:
        return n.aggregate->result();
    }
    return QVariant();
}

} // namespace Report
