#include "ReportExpression.h"

#include "AppError.h"
#include "Formats.h"
#include "ValueFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace Report {

struct ExprNode
{
    enum Kind { Const, Field, Var, Neg, Not, Binary, Call, Agg };
    Kind kind = Const;
    QVariant value;
    ReportDataset *dataset = nullptr;
    int field = -1;
    QString name; // variable, operator or function
    QList<ExprPtr> args;
    AggregatePtr aggregate;
    int depth = 1; // of the tree below; evaluation recurses that deep
};

namespace {

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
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

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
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

class Parser
{
public:
    Parser(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates)
        : m_text(text), m_env(env), m_aggregates(aggregates)
    {
    }

    ExprPtr parseAll()
    {
        // A whole expression that is one field may carry a dataset name with blanks.
        static const QRegularExpression wholeField(QStringLiteral("^\\s*([^\"<>()'+*/,=]+?)\\.\"([^\"]*)\"\\s*$"));
        const auto m = wholeField.match(m_text);
        if (m.hasMatch())
            return fieldNode(m.captured(1).trimmed(), m.captured(2));
        ExprPtr node = parseOr();
        skipSpace();
        if (m_pos < m_text.size())
            fail(QStringLiteral("beklenmeyen \"%1\"").arg(m_text.mid(m_pos)));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        const QString shown = m_text.size() > 80 ? m_text.left(80) + QStringLiteral("…") : m_text;
        throw AppError(QStringLiteral("[%1] ifadesi çözülemedi: %2.").arg(shown, what));
    }

    // Parsing and evaluating recurse once per level: a template from anyone
    // must not be able to run the stack out.
    static constexpr int MaxNesting = 256;

    ExprPtr bounded(ExprPtr n) const
    {
        for (const ExprPtr &a : n->args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > MaxNesting)
            fail(QStringLiteral("çok derin iç içe"));
        return n;
    }

    struct Level
    {
        explicit Level(Parser &p) : parser(p)
        {
            if (++parser.m_nesting > MaxNesting)
                parser.fail(QStringLiteral("çok derin iç içe"));
        }
        ~Level() { --parser.m_nesting; }
        Parser &parser;
    };

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool peek(QLatin1String token)
    {
        skipSpace();
        return QStringView(m_text).mid(m_pos).startsWith(token, Qt::CaseInsensitive);
    }

    bool accept(QLatin1String token)
    {
        if (!peek(token))
            return false;
        // Word operators must not be the start of a longer name.
        const qsizetype end = m_pos + token.size();
        if (QChar(token.front()).isLetter() && end < m_text.size()
            && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')))
            return false;
        m_pos = end;
        return true;
    }

    void expect(QLatin1String token)
    {
        if (!accept(token))
            fail(QStringLiteral("\"%1\" bekleniyordu").arg(token));
    }

    ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b) const
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return bounded(n);
    }

    ExprPtr parseOr()
    {
        ExprPtr left = parseAnd();
        while (accept(QLatin1String("or")))
            left = binary(QStringLiteral("or"), left, parseAnd());
        return left;
    }

    ExprPtr parseAnd()
    {
        ExprPtr left = parseCompare();
        while (accept(QLatin1String("and")))
            left = binary(QStringLiteral("and"), left, parseCompare());
        return left;
    }

    ExprPtr parseCompare()
    {
        ExprPtr left = parseAdd();
        for (const char *op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (accept(QLatin1String(op)))
                return binary(QLatin1String(op), left, parseAdd());
        }
        return left;
    }

    ExprPtr parseAdd()
    {
        ExprPtr left = parseMul();
        for (;;) {
            if (accept(QLatin1String("+")))
                left = binary(QStringLiteral("+"), left, parseMul());
            else if (accept(QLatin1String("-")))
                left = binary(QStringLiteral("-"), left, parseMul());
            else
                return left;
        }
    }

    ExprPtr parseMul()
    {
        ExprPtr left = parseUnary();
        for (;;) {
            if (accept(QLatin1String("*")))
                left = binary(QStringLiteral("*"), left, parseUnary());
            else if (accept(QLatin1String("/")))
                left = binary(QStringLiteral("/"), left, parseUnary());
            else if (accept(QLatin1String("div")))
                left = binary(QStringLiteral("div"), left, parseUnary());
            else if (accept(QLatin1String("mod")))
                left = binary(QStringLiteral("mod"), left, parseUnary());
            else
                return left;
        }
    }

    ExprPtr parseUnary()
    {
        const Level level(*this);
        if (accept(QLatin1String("-"))) {
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Neg;
            n->args = {parseUnary()};
            return bounded(n);
        }
        if (accept(QLatin1String("not"))) {
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Not;
            n->args = {parseUnary()};
            return bounded(n);
        }
        return parsePrimary();
    }

    static ExprPtr constant(const QVariant &v)
    {
        auto n = std::make_shared<ExprNode>();
        n->value = v;
        return n;
    }

    ExprPtr fieldNode(const QString &datasetName, const QString &field)
    {
        ReportDataset *ds = m_env.dataset(datasetName);
        if (!ds)
            fail(QStringLiteral("\"%1\" adında bir veri kümesi yok").arg(datasetName));
        const int index = ds->fieldIndex(field);
        if (index < 0)
            fail(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok").arg(datasetName, field));
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Field;
        n->dataset = ds;
        n->field = index;
        return n;
    }

    ExprPtr variableNode(const QString &name)
    {
        if (!m_env.hasVariable(name))
            fail(QStringLiteral("\"%1\" tanınmıyor").arg(name));
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Var;
        n->name = name;
        return n;
    }

    // <Dataset."FIELD"> or <Variable>
    ExprPtr parseReference()
    {
        const qsizetype start = m_pos;
        bool inQuote = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('"'))
                inQuote = !inQuote;
            else if (c == QLatin1Char('>') && !inQuote)
                break;
            ++m_pos;
        }
        if (m_pos >= m_text.size())
            fail(QStringLiteral("\">\" bekleniyordu"));
        const QString ref = m_text.mid(start, m_pos - start);
        ++m_pos;
        const qsizetype dot = ref.indexOf(QLatin1String(".\""));
        if (dot > 0 && ref.endsWith(QLatin1Char('"')))
            return fieldNode(ref.left(dot).trimmed(), ref.mid(dot + 2, ref.size() - dot - 3));
        return variableNode(ref.trimmed());
    }

    QString parseName()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()
               && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')
                   || m_text.at(m_pos) == QLatin1Char('#')))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    ExprPtr parsePrimary()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("ifade eksik"));
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('(')) {
            ++m_pos;
            ExprPtr inner = parseOr();
            expect(QLatin1String(")"));
            return inner;
        }
        if (c == QLatin1Char('\'')) {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("kapanmamış metin"));
                if (m_text.at(m_pos) == QLatin1Char('\'')) {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text.at(m_pos++);
            }
            return constant(s);
        }
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            const QString digits = m_text.mid(start, m_pos - start);
            if (digits.contains(QLatin1Char('.')))
                return constant(digits.toDouble());
            return constant(digits.toLongLong());
        }
        if (c == QLatin1Char('<')) {
            ++m_pos;
            return parseReference();
        }
        const QString name = parseName();
        if (name.isEmpty())
            fail(QStringLiteral("beklenmeyen \"%1\"").arg(c));
        skipSpace();
        if (QStringView(m_text).mid(m_pos).startsWith(QLatin1String(".\""))) {
            m_pos += 2;
            const qsizetype end = m_text.indexOf(QLatin1Char('"'), m_pos);
            if (end < 0)
                fail(QStringLiteral("kapanmamış alan adı"));
            const QString field = m_text.mid(m_pos, end - m_pos);
            m_pos = end + 1;
            return fieldNode(name, field);
        }
        if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return constant(true);
        if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return constant(false);
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('('))
            return parseCall(name);
        return variableNode(name);
    }

    ExprPtr parseCall(const QString &name)
    {
        ++m_pos; // (
        const QString upper = name.toUpper();
        static const QStringList aggregates{QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MIN"),
                                            QStringLiteral("MAX"), QStringLiteral("AVG")};
        if (aggregates.contains(upper))
            return parseAggregate(upper);
        static const QStringList functions{QStringLiteral("IIF"),        QStringLiteral("FORMATFLOAT"),
                                           QStringLiteral("FORMATDATETIME"), QStringLiteral("INTTOSTR"),
                                           QStringLiteral("FLOATTOSTR"), QStringLiteral("TRIM"),
                                           QStringLiteral("UPPERCASE"),  QStringLiteral("LOWERCASE"),
                                           QStringLiteral("ROUND"),      QStringLiteral("ABS"),
                                           QStringLiteral("COPY"),       QStringLiteral("DATETOSTR")};
        if (!functions.contains(upper))
            fail(QStringLiteral("\"%1\" işlevi tanınmıyor").arg(name));
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Call;
        n->name = upper;
        if (!accept(QLatin1String(")"))) {
            do {
                n->args.append(parseOr());
            } while (accept(QLatin1String(",")));
            expect(QLatin1String(")"));
        }
        const qsizetype want = upper == QLatin1String("IIF") || upper == QLatin1String("COPY") ? 3
                               : upper.startsWith(QLatin1String("FORMAT"))                      ? 2
                                                                                                : 1;
        if (n->args.size() != want)
            fail(QStringLiteral("%1 işlevi %2 bağımsız değişken alır").arg(name).arg(want));
        return bounded(n);
    }

    ExprPtr parseAggregate(const QString &func)
    {
        auto agg = std::make_shared<Aggregate>();
        agg->func = func == QLatin1String("SUM")     ? Aggregate::Sum
                    : func == QLatin1String("COUNT") ? Aggregate::Count
                    : func == QLatin1String("MIN")   ? Aggregate::Min
                    : func == QLatin1String("MAX")   ? Aggregate::Max
                                                     : Aggregate::Avg;
        if (agg->func != Aggregate::Count) {
            agg->arg = parseOr();
            if (accept(QLatin1String(","))) {
                skipSpace();
                agg->bandName = parseName();
            }
        } else {
            skipSpace();
            agg->bandName = parseName();
        }
        if (accept(QLatin1String(","))) {
            skipSpace();
            agg->flags = parseName().toInt();
        }
        expect(QLatin1String(")"));
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Agg;
        n->aggregate = agg;
        m_aggregates->append(agg);
        return n;
    }

    QString m_text;
    qsizetype m_pos = 0;
    int m_nesting = 0;
    ExprEnvironment &m_env;
    QList<AggregatePtr> *m_aggregates;
};

QVariant evaluateNode(const ExprNode &n, ExprEnvironment &env);

QVariant callFunction(const ExprNode &n, ExprEnvironment &env)
{
    const QString &f = n.name;
    if (f == QLatin1String("IIF")) {
        const QVariant c = evaluateNode(*n.args.at(0), env);
        return evaluateNode(*n.args.at(c.toBool() ? 1 : 2), env);
    }
    QVariantList a;
    for (const ExprPtr &arg : n.args)
        a.append(evaluateNode(*arg, env));
    if (f == QLatin1String("FORMATFLOAT"))
        return ValueFormat::formatFloat(a.at(0).toString(), toDouble(a.at(1)), Formats::decimalSeparator(),
                                        Formats::thousandsSeparator());
    if (f == QLatin1String("FORMATDATETIME")) {
        const QVariant &v = a.at(1);
        const QDateTime moment = v.typeId() == QMetaType::QDate       ? v.toDate().startOfDay()
                                 : v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                                      : ValueFormat::fromSerial(toDouble(v));
        return ValueFormat::formatDateTime(a.at(0).toString(), moment);
    }
    if (f == QLatin1String("INTTOSTR"))
        return QString::number(qint64(toDouble(a.at(0))));
    if (f == QLatin1String("FLOATTOSTR"))
        return ValueFormat::plainNumber(toDouble(a.at(0)));
    if (f == QLatin1String("DATETOSTR"))
        return toText(a.at(0));
    if (f == QLatin1String("TRIM"))
        return toText(a.at(0)).trimmed();
    if (f == QLatin1String("UPPERCASE"))
        return toText(a.at(0)).toUpper();
    if (f == QLatin1String("LOWERCASE"))
        return toText(a.at(0)).toLower();
    if (f == QLatin1String("ROUND"))
        return double(std::llround(toDouble(a.at(0))));
    if (f == QLatin1String("ABS"))
        return std::fabs(toDouble(a.at(0)));
    if (f == QLatin1String("COPY"))
        return toText(a.at(0)).mid(qsizetype(toDouble(a.at(1))) - 1, qsizetype(toDouble(a.at(2))));
    return QVariant();
}

QVariant evaluateBinary(const ExprNode &n, ExprEnvironment &env)
{
    const QString &op = n.name;
    if (op == QLatin1String("and"))
        return evaluateNode(*n.args.at(0), env).toBool() && evaluateNode(*n.args.at(1), env).toBool();
    if (op == QLatin1String("or"))
        return evaluateNode(*n.args.at(0), env).toBool() || evaluateNode(*n.args.at(1), env).toBool();
    const QVariant a = evaluateNode(*n.args.at(0), env);
    const QVariant b = evaluateNode(*n.args.at(1), env);
    if (op == QLatin1String("="))
        return compare(a, b) == 0;
    if (op == QLatin1String("<>"))
        return compare(a, b) != 0;
    if (op == QLatin1String("<"))
        return compare(a, b) < 0;
    if (op == QLatin1String(">"))
        return compare(a, b) > 0;
    if (op == QLatin1String("<="))
        return compare(a, b) <= 0;
    if (op == QLatin1String(">="))
        return compare(a, b) >= 0;
    if (op == QLatin1String("+") && (isText(a) || isText(b)))
        return toText(a) + toText(b);
    const double x = toDouble(a), y = toDouble(b);
    if (op == QLatin1String("+"))
        return x + y;
    if (op == QLatin1String("-"))
        return x - y;
    if (op == QLatin1String("*"))
        return x * y;
    if (op == QLatin1String("/"))
        return y == 0 ? QVariant() : QVariant(x / y);
    if (op == QLatin1String("div"))
        return qint64(y) == 0 ? QVariant() : QVariant(qint64(x) / qint64(y));
    if (op == QLatin1String("mod"))
        return qint64(y) == 0 ? QVariant() : QVariant(qint64(x) % qint64(y));
    return QVariant();
}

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

bool nodeUses(const ExprNode &n, const QString &name)
{
    if (n.kind == ExprNode::Var && n.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const ExprPtr &a : n.args) {
        if (nodeUses(*a, name))
            return true;
    }
    return n.aggregate && n.aggregate->arg && nodeUses(*n.aggregate->arg, name);
}

} // namespace

QVariant evaluateArgument(const Aggregate &aggregate, ExprEnvironment &env)
{
    return aggregate.arg ? evaluateNode(*aggregate.arg, env) : QVariant(1);
}

void Aggregate::reset()
{
    sum = 0;
    count = 0;
    min = max = QVariant();
}

void Aggregate::add(const QVariant &value)
{
    ++count;
    if (func == Count)
        return;
    if (value.isNull())
        return;
    sum += toDouble(value);
    if (!min.isValid() || compare(value, min) < 0)
        min = value;
    if (!max.isValid() || compare(value, max) > 0)
        max = value;
}

QVariant Aggregate::result() const
{
    switch (func) {
    case Sum: return sum;
    case Count: return count;
    case Min: return min.isValid() ? min : QVariant(0.0);
    case Max: return max.isValid() ? max : QVariant(0.0);
    case Avg: return count ? QVariant(sum / double(count)) : QVariant(0.0);
    }
    return QVariant();
}

Expression Expression::compile(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates)
{
    Expression e;
    e.m_root = Parser(text, env, aggregates).parseAll();
    return e;
}

QVariant Expression::evaluate(ExprEnvironment &env) const
{
    return evaluateNode(*m_root, env);
}

ReportDataset::FieldType Expression::fieldType() const
{
    if (m_root->kind == ExprNode::Field)
        return m_root->dataset->fieldType(m_root->field);
    if (m_root->kind == ExprNode::Agg && m_root->aggregate->arg && m_root->aggregate->arg->kind == ExprNode::Field
        && m_root->aggregate->func != Aggregate::Count)
        return m_root->aggregate->arg->dataset->fieldType(m_root->aggregate->arg->field);
    return ReportDataset::FieldType::Text;
}

bool Expression::usesVariable(const QString &name) const
{
    return nodeUses(*m_root, name);
}

QStringList splitMemoText(const QString &text)
{
    QStringList parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('[')) {
            literal += text.at(i++);
            continue;
        }
        int depth = 0;
        QChar quote;
        qsizetype j = i;
        for (; j < text.size(); ++j) {
            const QChar c = text.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || (c == QLatin1Char('"') && depth > 0)) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) { // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        parts.append(literal);
        literal.clear();
        parts.append(text.mid(i + 1, j - i - 1));
        i = j + 1;
    }
    parts.append(literal);
    return parts;
}

CompiledText CompiledText::compile(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates)
{
    CompiledText c;
    const QStringList parts = splitMemoText(text);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i % 2 == 0) {
            if (!parts.at(i).isEmpty())
                c.m_parts.append({parts.at(i), nullptr});
        } else {
            c.m_parts.append(
                {QString(), std::make_shared<Expression>(Expression::compile(parts.at(i), env, aggregates))});
        }
    }
    return c;
}

QString CompiledText::evaluate(ExprEnvironment &env, const DisplayFormat &format) const
{
    QString out;
    for (const Part &p : m_parts) {
        if (p.expr)
            out += ValueFormat::format(p.expr->evaluate(env), format, p.expr->fieldType());
        else
            out += p.literal;
    }
    return out;
}

QVariant CompiledText::singleValue(ExprEnvironment &env) const
{
    if (m_parts.size() != 1 || !m_parts.at(0).expr)
        return QVariant();
    return m_parts.at(0).expr->evaluate(env);
}

ReportDataset::FieldType CompiledText::singleFieldType() const
{
    if (m_parts.size() != 1 || !m_parts.at(0).expr)
        return ReportDataset::FieldType::Text;
    return m_parts.at(0).expr->fieldType();
}

bool CompiledText::usesVariable(const QString &name) const
{
    for (const Part &p : m_parts) {
        if (p.expr && p.expr->usesVariable(name))
            return true;
    }
    return false;
}

} // namespace Report
