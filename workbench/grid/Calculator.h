#pragma once

#include <QString>

// Evaluates what a calculator editor holds: numbers with the locale's decimal
// separator, + - * / and parentheses. Returns false when it is no expression.
bool evaluateExpression(const QString &text, double *result);
