#include "GridReader.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "GridFormat.h"
#include "GridValues.h"

#include <QHash>
#include <QVarLengthArray>

#include <new>
#include <type_traits>

namespace GridFile {
namespace {

// A column's texts repeat (account codes, flags): one shared string per
// distinct text saves an allocation per value and the memory of the copies.
// The previous value is tried first; a column with more distinct texts than
// its table holds is free text and stops being looked up.
class SharedTexts
{
    // Compared inline and from the end: a column's texts are short and tend
    // to differ in their last characters (numbered codes and names), where a
    // call to the general comparison would cost more than the comparing.
    static bool sameText(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = a.size() - 1; i >= 0; --i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }


public:
    explicit SharedTexts(qsizetype columns) : m_columns(columns) {}

    // The shared string, valid until the next call.
    const QString &text(int column, QStringView value)
    {
        Column &seen = m_columns[column];
        if (sameText(seen.last, value))
            return seen.last;
        if (!seen.freeText) {
            const auto found = seen.table.constFind(value);
            if (found != seen.table.constEnd())
                return found.value();
        }
        seen.last = value.toString();
        if (seen.table.size() < Limit)
            seen.table.emplace(QStringView(seen.last), seen.last); // the key views the stored copy, which never changes
        else
            seen.freeText = true;
        return seen.last;
    }

private:
    static constexpr qsizetype Limit = 256;
    struct Column
    {
        QString last;
        QHash<QStringView, QString> table;
        bool freeText = false;
    };
    QVarLengthArray<Column, 16> m_columns;
};

// Makes a value in its slot of a row: a temporary and a swap per value
// were a large part of reading a file.
template<typename Make>
void makeIn(QVariant &slot, Make make)
{
    if (slot.isValid()) // an invalid QVariant holds nothing to let go
        slot.~QVariant();
    try {
        new (&slot) QVariant(make());
    } catch (...) {
        new (&slot) QVariant();
        throw;
    }
}

template<typename Unit>
void readLines(RowStore &store, const Unit *at, const Unit *const end, const QString &sourceName)
{
    if (at == end)
        return;
    if (!store.isOpen())
        store.open();

    ControlsDisabled quiet(store);
    HooksDisabled noHooks(store);
    store.empty();

    // Lines end in CR LF, CR or LF; the last one may lack its end. Fields are cut at tabs.
    QVarLengthArray<const Unit *, 32> cuts; // each field's start and end
    auto nextLine = [&]() {
        cuts.clear();
        cuts.append(at);
        for (; at != end; ++at) {
            const auto unit = static_cast<std::make_unsigned_t<Unit>>(*at);
            if (unit > '\r') // most units: one test each
                continue;
            if (unit == '\r' || unit == '\n')
                break;
            if (unit == '\t') {
                cuts.append(at);
                cuts.append(at + 1);
            }
        }
        cuts.append(at);
        if (at != end && *at++ == '\r' && at != end && *at == '\n')
            ++at;
        return int(cuts.size() / 2);
    };
    TextBuffer buffer;
    auto field = [&](int i) { return fieldText(cuts[2 * i], cuts[2 * i + 1], buffer); };

    QList<int> target;
    for (int i = 0, n = nextLine(); i < n; ++i)
        target.append(store.fieldIndex(field(i).toString()));
    const QList<FieldDef> &fields = store.fields();

    const Conventions conventions;
    SharedTexts shared(fields.size());
    int firstSkipped = 0;
    for (int l = 2; at != end; ++l) {
        if (nextLine() != target.size()) {
            if (!firstSkipped)
                firstSkipped = l;
            continue;
        }
        // The row goes in whole or not at all: a bad value leaves no half-read row.
        QVariantList row(fields.size());
        QVariant *cells = row.data();
        try {
            for (int c = 0; c < target.size(); ++c) {
                const int f = target.at(c);
                if (f < 0 || cuts[2 * c] == cuts[2 * c + 1])
                    continue;
                const FieldDef &def = fields.at(f);
                if (def.type == FieldType::Text)
                    makeIn(cells[f], [&]() -> QVariant { return shared.text(f, fitted(def, field(c))); });
                else
                    makeIn(cells[f], [&] { return readValue(def, cuts[2 * c], cuts[2 * c + 1], conventions); });
            }
        } catch (const AppError &error) {
            store.first();
            throw PartialRead(QStringLiteral("%1, line %2: %3").arg(sourceName).arg(l).arg(error.message()), l);
        }
        store.appendLoaded(std::move(row));
    }
    store.first();
    if (firstSkipped)
        throw PartialRead(QStringLiteral("Invalid stream format"), firstSkipped);
}

} // namespace

void readContent(RowStore &store, const QByteArray &bytes, const QString &sourceName)
{
    // The writer's ANSI files are read from their bytes, each field decoded
    // where it is used; a file with a byte-order mark is decoded first.
    if (Ansi::encodingOf(bytes) == Ansi::Encoding::Ansi) {
        readLines(store, bytes.constData(), bytes.constData() + bytes.size(), sourceName);
    } else {
        const QString text = Ansi::decodeFile(bytes);
        const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
        readLines(store, units, units + text.size(), sourceName);
    }
}

} // namespace GridFile
