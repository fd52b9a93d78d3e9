#include "Calculator.h"

#include "Formats.h"

#include <QStringList>

#include <cmath>

namespace {

// expr := term (('+'|'-') term)* ; term := factor (('*'|'/') factor)* ; factor := '-' factor | '(' expr ')' | number
class Calculator
{
public:
    explicit Calculator(const QString &text) : m_text(text) {}

    bool run(double *result)
    {
        if (!expression(result))
            return false;
        skipBlanks();
        return m_pos == m_text.size() && std::isfinite(*result);
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool expression(double *value)
    {
        if (!term(value))
            return false;
        for (;;) {
            double right = 0;
            if (take(QLatin1Char('+'))) {
                if (!term(&right))
                    return false;
                *value += right;
            } else if (take(QLatin1Char('-'))) {
                if (!term(&right))
                    return false;
                *value -= right;
            } else {
                return true;
            }
        }
    }
    bool term(double *value)
    {
        if (!factor(value))
            return false;
        for (;;) {
            double right = 0;
            if (take(QLatin1Char('*'))) {
                if (!factor(&right))
                    return false;
                *value *= right;
            } else if (take(QLatin1Char('/'))) {
                if (!factor(&right) || right == 0)
                    return false;
                *value /= right;
            } else {
                return true;
            }
        }
    }
    bool factor(double *value)
    {
        if (take(QLatin1Char('-'))) {
            if (!factor(value))
                return false;
            *value = -*value;
            return true;
        }
        if (take(QLatin1Char('('))) {
            return expression(value) && take(QLatin1Char(')'));
        }
        skipBlanks();
        const qsizetype start = m_pos;
        const QChar separator = Formats::decimalSeparator();
        const QChar group = Formats::thousandsSeparator();
        while (m_pos < m_text.size()
               && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == separator || m_text.at(m_pos) == group))
            ++m_pos;
        if (m_pos == start)
            return false;
        const QString token = m_text.mid(start, m_pos - start);
        // Thousands separators only where they belong: "1.250,5" yes, "1250.5" no.
        const QString whole = token.section(separator, 0, 0);
        if (whole.contains(group)) {
            const QStringList groups = whole.split(group);
            if (groups.first().isEmpty() || groups.first().size() > 3)
                return false;
            for (qsizetype i = 1; i < groups.size(); ++i) {
                if (groups.at(i).size() != 3)
                    return false;
            }
        }
        if (token.section(separator, 1).contains(group))
            return false;
        bool ok = false;
        *value = Formats::parseNumber(token, &ok);
        return ok;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

bool evaluateExpression(const QString &text, double *result)
{
    return Calculator(text).run(result);
}
