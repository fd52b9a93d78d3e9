#pragma once

#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// Expressions in memo texts: [Dataset."FIELD"], <Dataset."FIELD"> inside
// larger expressions, system variables ([Page#], [TotalPages#], [Date],
// [Time], [Line#]), report variables, arithmetic, comparison, IIF and a few
// functions, and the aggregates SUM, COUNT, MIN, MAX and AVG over a data band.
namespace Report {

struct ExprNode;
using ExprPtr = std::shared_ptr<ExprNode>;

// One aggregate call of a template, with its running values.
struct Aggregate
{
    enum Func { Sum, Count, Min, Max, Avg };
    Func func = Sum;
    ExprPtr arg; // null for COUNT
    QString bandName;
    int flags = 0; // 2 = running total, never reset

    double sum = 0;
    qint64 count = 0;
    QVariant min, max;

    void reset();
    void add(const QVariant &value);
    QVariant result() const;
};
using AggregatePtr = std::shared_ptr<Aggregate>;

class ExprEnvironment;
// Evaluates an aggregate's argument for the current record.
QVariant evaluateArgument(const Aggregate &aggregate, ExprEnvironment &env);

// What an expression sees. The engine provides it.
class ExprEnvironment
{
public:
    virtual ~ExprEnvironment() = default;
    // The dataset a template names; null when there is none.
    virtual ReportDataset *dataset(const QString &name) const = 0;
    // The record an expression reads from a dataset now; -1 for none.
    virtual int row(const ReportDataset *dataset) const = 0;
    // System and report variables; *known false when the name is neither.
    virtual QVariant variable(const QString &name, bool *known) = 0;
    // Whether a name is a variable (checked when compiling).
    virtual bool hasVariable(const QString &name) const = 0;
};

// A compiled expression.
class Expression
{
public:
    // Throws AppError naming the expression when it cannot be compiled.
    static Expression compile(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates);

    QVariant evaluate(ExprEnvironment &env) const;
    // The field's type when the expression is one field; Text otherwise.
    ReportDataset::FieldType fieldType() const;
    bool usesVariable(const QString &name) const;

private:
    ExprPtr m_root;
};

// A memo's text: literal parts and expressions.
class CompiledText
{
public:
    // Throws AppError when an expression cannot be compiled.
    static CompiledText compile(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates);

    QString evaluate(ExprEnvironment &env, const DisplayFormat &format) const;
    // The value when the whole text is one expression, else invalid.
    QVariant singleValue(ExprEnvironment &env) const;
    // The field type when the whole text is one field (or an aggregate of one).
    ReportDataset::FieldType singleFieldType() const;
    bool usesVariable(const QString &name) const;
    bool isEmpty() const { return m_parts.isEmpty(); }

private:
    struct Part
    {
        QString literal;
        std::shared_ptr<Expression> expr;
    };
    QList<Part> m_parts;
};

// Splits memo text into literal parts and the texts between [ and ], with
// nested brackets and quoted strings respected. Odd entries are expressions.
QStringList splitMemoText(const QString &text);

} // namespace Report
