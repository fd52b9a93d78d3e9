#include "ExpressionTree.h"

#include "AppError.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace Report {
namespace {

struct OperatorName
{
    const char *text;
    BinaryOp op;
};

// Longer operators before their prefixes.
constexpr std::array<OperatorName, 6> comparisons{{{"<>", BinaryOp::NotEqual},
                                                   {"<=", BinaryOp::LessOrEqual},
                                                   {">=", BinaryOp::GreaterOrEqual},
                                                   {"=", BinaryOp::Equal},
                                                   {"<", BinaryOp::Less},
                                                   {">", BinaryOp::Greater}}};
constexpr std::array<OperatorName, 2> additions{{{"+", BinaryOp::Add}, {"-", BinaryOp::Subtract}}};
constexpr std::array<OperatorName, 4> multiplications{
    {{"*", BinaryOp::Multiply}, {"/", BinaryOp::Divide}, {"div", BinaryOp::IntDivide}, {"mod", BinaryOp::Modulo}}};

struct FunctionName
{
    const char *name;
    Function function;
    int arguments;
};

constexpr std::array<FunctionName, 12> functions{{{"IIF", Function::Iif, 3},
                                                  {"FORMATFLOAT", Function::FormatFloat, 2},
                                                  {"FORMATDATETIME", Function::FormatDateTime, 2},
                                                  {"INTTOSTR", Function::IntToStr, 1},
                                                  {"FLOATTOSTR", Function::FloatToStr, 1},
                                                  {"TRIM", Function::Trim, 1},
                                                  {"UPPERCASE", Function::UpperCase, 1},
                                                  {"LOWERCASE", Function::LowerCase, 1},
                                                  {"ROUND", Function::Round, 1},
                                                  {"ABS", Function::Abs, 1},
                                                  {"COPY", Function::Copy, 3},
                                                  {"DATETOSTR", Function::DateToStr, 1}}};

struct AggregateName
{
    const char *name;
    Aggregate::Func func;
};

constexpr std::array<AggregateName, 5> aggregateNames{{{"SUM", Aggregate::Sum},
                                                       {"COUNT", Aggregate::Count},
                                                       {"MIN", Aggregate::Min},
                                                       {"MAX", Aggregate::Max},
                                                       {"AVG", Aggregate::Avg}}};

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

    // The first operator of a table that stands next in the text.
    template<std::size_t N>
    std::optional<BinaryOp> acceptOperator(const std::array<OperatorName, N> &table)
    {
        for (const OperatorName &o : table) {
            if (accept(QLatin1String(o.text)))
                return o.op;
        }
        return std::nullopt;
    }

    ExprPtr binary(BinaryOp op, ExprPtr a, ExprPtr b) const
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return bounded(n);
    }

    ExprPtr parseOr()
    {
        ExprPtr left = parseAnd();
        while (accept(QLatin1String("or")))
            left = binary(BinaryOp::Or, left, parseAnd());
        return left;
    }

    ExprPtr parseAnd()
    {
        ExprPtr left = parseCompare();
        while (accept(QLatin1String("and")))
            left = binary(BinaryOp::And, left, parseCompare());
        return left;
    }

    ExprPtr parseCompare()
    {
        ExprPtr left = parseAdd();
        if (const auto op = acceptOperator(comparisons))
            return binary(*op, left, parseAdd());
        return left;
    }

    ExprPtr parseAdd()
    {
        ExprPtr left = parseMul();
        while (const auto op = acceptOperator(additions))
            left = binary(*op, left, parseMul());
        return left;
    }

    ExprPtr parseMul()
    {
        ExprPtr left = parseUnary();
        while (const auto op = acceptOperator(multiplications))
            left = binary(*op, left, parseUnary());
        return left;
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
        for (const AggregateName &a : aggregateNames) {
            if (upper == QLatin1String(a.name))
                return parseAggregate(a.func);
        }
        const auto known = std::find_if(functions.begin(), functions.end(),
                                        [&upper](const FunctionName &f) { return upper == QLatin1String(f.name); });
        if (known == functions.end())
            fail(QStringLiteral("\"%1\" işlevi tanınmıyor").arg(name));
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Call;
        n->function = known->function;
        if (!accept(QLatin1String(")"))) {
            do {
                n->args.append(parseOr());
            } while (accept(QLatin1String(",")));
            expect(QLatin1String(")"));
        }
        if (n->args.size() != known->arguments)
            fail(QStringLiteral("%1 işlevi %2 bağımsız değişken alır").arg(name).arg(known->arguments));
        return bounded(n);
    }

    ExprPtr parseAggregate(Aggregate::Func func)
    {
        auto agg = std::make_shared<Aggregate>();
        agg->func = func;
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

} // namespace

ExprPtr parseExpression(const QString &text, ExprEnvironment &env, QList<AggregatePtr> *aggregates)
{
    return Parser(text, env, aggregates).parseAll();
}

} // namespace Report
