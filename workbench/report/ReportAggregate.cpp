#include "ExpressionTree.h"

namespace Report {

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
    sum += Values::toDouble(value);
    if (!min.isValid() || Values::compare(value, min) < 0)
        min = value;
    if (!max.isValid() || Values::compare(value, max) > 0)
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

} // namespace Report
