#include "ReportExpression.h"

#include "ExpressionTree.h"
#include "ValueFormat.h"

namespace Report {
namespace {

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

Expression Expression::compile(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates)
{
    Expression e;
    e.m_root = parseExpression(text, env, aggregates);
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
