#pragma once

#include "ReportExpression.h"

// The compiled form of an expression, shared by its parser, its evaluator
// and the aggregates; not for use outside the report engine.
namespace Report {

enum class BinaryOp { And, Or, Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, Add, Subtract, Multiply, Divide, IntDivide, Modulo };

enum class Function { Iif, FormatFloat, FormatDateTime, IntToStr, FloatToStr, DateToStr, Trim, UpperCase, LowerCase, Round, Abs, Copy };

struct ExprNode
{
    enum Kind { Const, Field, Var, Neg, Not, Binary, Call, Agg };
    Kind kind = Const;
    QVariant value;
    ReportDataset *dataset = nullptr;
    int field = -1;
    QString name; // variable
    BinaryOp op = BinaryOp::Add;
    Function function = Function::Iif;
    QList<ExprPtr> args;
    AggregatePtr aggregate;
    int depth = 1; // of the tree below; evaluation recurses that deep
};

// Throws AppError naming the expression when it cannot be parsed.
ExprPtr parseExpression(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates);

QVariant evaluateNode(const ExprNode &node, ExprEnvironment &env);

// How values of mixed types meet in operators and aggregates.
namespace Values {
bool isNumeric(const QVariant &v);
bool isText(const QVariant &v);
double toDouble(const QVariant &v);
QString toText(const QVariant &v);
// Text with text as text, numbers and dates as numbers, else as texts.
int compare(const QVariant &a, const QVariant &b);
} // namespace Values

} // namespace Report
