#include "AppError.h"
#include "ReportExport.h"
#include "SheetLayout.h"
#include "TextFile.h"
#include "ValueFormat.h"

#include <QHash>
#include <QMap>
#include <QtEndian>

#include <cstring>

// Excel 97-2003 workbooks: BIFF8 records in a compound file with one stream.
namespace Report::Export {
namespace {

class Bytes
{
public:
    void u8(int v) { m_data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFF));
        u32(quint32(bits >> 32));
    }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    void raw(const QByteArray &b) { m_data.append(b); }
    const QByteArray &data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data.data() + at); }

private:
    QByteArray m_data;
};

constexpr int MaxRecord = 8224;

void record(Bytes &out, int type, const QByteArray &body)
{
    out.u16(type);
    out.u16(int(body.size()));
    out.raw(body);
}

// The shared strings table, split into CONTINUE records where it is long.
void sstRecords(Bytes &out, const QStringList &strings, int total)
{
    QList<QByteArray> bodies{QByteArray()};
    auto put = [&bodies](const QByteArray &b) { bodies.last().append(b); };
    Bytes head;
    head.u32(quint32(total));
    head.u32(quint32(strings.size()));
    put(head.data());
    for (const QString &s : strings) {
        // A string's header and first character must not be split.
        if (bodies.last().size() + 5 > MaxRecord)
            bodies.append(QByteArray());
        Bytes h;
        h.u16(int(s.size()));
        h.u8(1); // UTF-16
        put(h.data());
        qsizetype i = 0;
        while (i < s.size()) {
            const qsizetype room = (MaxRecord - bodies.last().size()) / 2;
            if (room <= 0) {
                bodies.append(QByteArray(1, char(1))); // the rest continues, again as UTF-16
                continue;
            }
            const qsizetype n = std::min(room, s.size() - i);
            Bytes chars;
            chars.utf16(s.mid(i, n));
            put(chars.data());
            i += n;
        }
    }
    record(out, 0x00FC, bodies.first());
    for (qsizetype i = 1; i < bodies.size(); ++i)
        record(out, 0x003C, bodies.at(i));
}

QByteArray shortString(const QString &s)
{
    Bytes b;
    b.u8(int(s.size()));
    b.u8(1);
    b.utf16(s);
    return b.data();
}

int borderCode(const Frame &f)
{
    switch (f.style) {
    case LineStyle::Dash: return 3;
    case LineStyle::Dot: return 4;
    case LineStyle::DashDot: return 9;
    case LineStyle::DashDotDot: return 11;
    case LineStyle::Double: return 6;
    default: return f.width >= 2.5 ? 5 : f.width >= 1.5 ? 2 : 1;
    }
}

class WorkbookWriter
{
public:
    explicit WorkbookWriter(const Sheet &sheet) : m_sheet(sheet) {}

    QByteArray build()
    {
        collect();
        Bytes globals;
        writeGlobals(globals);
        Bytes sheetStream;
        writeSheet(sheetStream);
        // The sheet's position is known only once the globals are written.
        QByteArray all = globals.data();
        Bytes patched;
        patched.raw(all);
        patched.patch32(m_boundSheetPos, quint32(all.size()));
        patched.raw(sheetStream.data());
        return patched.data();
    }

private:
    int colorIndex(const QColor &c)
    {
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        const int found = int(m_palette.indexOf(rgb));
        if (found >= 0)
            return 8 + found;
        if (m_palette.size() >= 56)
            return 8; // palette full: black
        m_palette.append(rgb);
        return 8 + int(m_palette.size()) - 1;
    }

    void collect()
    {
        m_palette = {0x000000, 0xFFFFFF};
        for (const SheetStyle &s : m_sheet.styles) {
            TextFont f = s.font;
            int fi = int(m_fonts.indexOf(f));
            if (fi < 0) {
                fi = int(m_fonts.size());
                m_fonts.append(f);
            }
            m_fontOf.append(fi);
            int fmt = 0;
            if (!s.numberFormat.isEmpty()) {
                fmt = int(m_formats.indexOf(s.numberFormat));
                if (fmt < 0) {
                    fmt = int(m_formats.size());
                    m_formats.append(s.numberFormat);
                }
                fmt += 164;
            }
            m_formatOf.append(fmt);
        }
        for (const SheetCell &c : m_sheet.cells) {
            if (!c.value.isValid() && !c.text.isEmpty()) {
                QString text = c.text;
                text.remove(QLatin1Char('\r'));
                if (!m_stringIndex.contains(text)) {
                    m_stringIndex.insert(text, int(m_strings.size()));
                    m_strings.append(text);
                }
                ++m_stringRefs;
            }
        }
    }

    void writeGlobals(Bytes &g)
    {
        Bytes bof;
        bof.u16(0x0600);
        bof.u16(0x0005);
        bof.u16(0x0DBB);
        bof.u16(0x07CC);
        bof.u32(0);
        bof.u32(6);
        record(g, 0x0809, bof.data());
        Bytes cp;
        cp.u16(1200);
        record(g, 0x0042, cp.data());
        Bytes w1;
        for (int v : {0, 0, 0x4000, 0x2000, 0x38, 0, 0, 1, 0x258})
            w1.u16(v);
        record(g, 0x003D, w1.data());
        Bytes dm;
        dm.u16(0);
        record(g, 0x0022, dm.data());
        // Four default fonts, then ours (index 4 does not exist).
        for (int i = 0; i < 4; ++i)
            record(g, 0x0031, fontBody(TextFont{QStringLiteral("Arial"), -13, 0, Qt::black, 1}));
        QList<QByteArray> fontBodies;
        for (const TextFont &f : m_fonts)
            fontBodies.append(fontBody(f));
        for (const QByteArray &b : fontBodies)
            record(g, 0x0031, b);
        for (qsizetype i = 0; i < m_formats.size(); ++i) {
            Bytes f;
            f.u16(int(164 + i));
            f.u16(int(m_formats.at(i).size()));
            f.u8(1);
            f.utf16(m_formats.at(i));
            record(g, 0x041E, f.data());
        }
        for (int i = 0; i < 16; ++i)
            record(g, 0x00E0, xfBody(i < 15, 0, 0, nullptr));
        for (qsizetype i = 0; i < m_sheet.styles.size(); ++i)
            record(g, 0x00E0, xfBody(false, 5 + m_fontOf.at(i), m_formatOf.at(i), &m_sheet.styles.at(i)));
        Bytes style;
        style.u16(0x8000);
        style.u8(0);
        style.u8(0xFF);
        record(g, 0x0293, style.data());
        Bytes pal;
        pal.u16(56);
        for (int i = 0; i < 56; ++i) {
            const QRgb c = i < m_palette.size() ? m_palette.at(i) : 0x000000;
            pal.u8(qRed(c));
            pal.u8(qGreen(c));
            pal.u8(qBlue(c));
            pal.u8(0);
        }
        record(g, 0x0092, pal.data());
        Bytes bs;
        bs.u32(0); // patched later
        bs.u8(0);
        bs.u8(0);
        bs.raw(shortString(QStringLiteral("Rapor")));
        m_boundSheetPos = g.size() + 4;
        record(g, 0x0085, bs.data());
        sstRecords(g, m_strings, m_stringRefs);
        record(g, 0x000A, QByteArray());
    }

    QByteArray fontBody(const TextFont &f)
    {
        Bytes b;
        b.u16(int(std::lround(f.pointSize() * 20)));
        int grbit = 0;
        if (f.style & FontItalic)
            grbit |= 0x02;
        if (f.style & FontStrikeOut)
            grbit |= 0x08;
        b.u16(grbit);
        b.u16(f.color == Qt::black ? 0x7FFF : colorIndex(f.color));
        b.u16(f.style & FontBold ? 700 : 400);
        b.u16(0);
        b.u8(f.style & FontUnderline ? 1 : 0);
        b.u8(0);
        b.u8(1);
        b.u8(0);
        b.raw(shortString(f.name.left(31)));
        return b.data();
    }

    QByteArray xfBody(bool styleXf, int font, int format, const SheetStyle *s)
    {
        Bytes b;
        b.u16(font);
        b.u16(format);
        b.u16(styleXf ? (0x0001 | 0x0004 | (0xFFF << 4)) : 0x0001);
        int alc = 0, alcV = 2;
        bool wrap = false;
        if (s) {
            alc = s->hAlign == HAlign::Right ? 3 : s->hAlign == HAlign::Center ? 2 : s->hAlign == HAlign::Block ? 5 : 1;
            alcV = s->vAlign == VAlign::Top ? 0 : s->vAlign == VAlign::Center ? 1 : 2;
            wrap = s->wrap;
        }
        b.u8(alc | (wrap ? 0x08 : 0) | (alcV << 4));
        b.u8(0);
        b.u8(0);
        b.u8(styleXf ? 0 : 0xFC);
        quint32 borders = 0, colors2 = 0;
        int fill = 0, fore = 64, back = 65;
        if (s) {
            const int code = borderCode(s->frame);
            const int color = colorIndex(s->frame.color);
            int l = 0, r = 0, t = 0, bo = 0, cl = 0, cr = 0, ct = 0, cb = 0;
            if (s->frame.typ & FrameLeft) { l = code; cl = color; }
            if (s->frame.typ & FrameRight) { r = code; cr = color; }
            if (s->frame.typ & FrameTop) { t = code; ct = color; }
            if (s->frame.typ & FrameBottom) { bo = code; cb = color; }
            borders = quint32(l) | quint32(r) << 4 | quint32(t) << 8 | quint32(bo) << 12 | quint32(cl) << 16 | quint32(cr) << 23;
            colors2 = quint32(ct) | quint32(cb) << 7;
            if (s->fill.isValid()) {
                fill = 1;
                fore = colorIndex(s->fill);
            }
        }
        b.u32(borders);
        b.u32(colors2 | quint32(fill) << 26);
        b.u16(fore | back << 7);
        return b.data();
    }

    void writeSheet(Bytes &s)
    {
        Bytes bof;
        bof.u16(0x0600);
        bof.u16(0x0010);
        bof.u16(0x0DBB);
        bof.u16(0x07CC);
        bof.u32(0);
        bof.u32(6);
        record(s, 0x0809, bof.data());
        const int cols = int(m_sheet.columnWidths.size());
        const int rows = int(m_sheet.rowHeights.size());
        if (cols > 256 || rows > 65536)
            throw AppError(QStringLiteral("Rapor bir Excel 97-2003 sayfasına sığmıyor (%1 satır, %2 sütun).").arg(rows).arg(cols));
        // Page setup in the order the format gives; readers that honour the
        // order drop what stands elsewhere (breaks among them).
        Bytes wsbool;
        wsbool.u16(0x04C1); // default flags; a fixed scale, not fit to pages
        record(s, 0x0081, wsbool.data());
        if (!m_sheet.pageBreaks.isEmpty()) {
            Bytes breaks;
            const qsizetype n = std::min<qsizetype>(m_sheet.pageBreaks.size(), 1026);
            breaks.u16(int(n));
            for (qsizetype i = 0; i < n; ++i) {
                breaks.u16(m_sheet.pageBreaks.at(i));
                breaks.u16(0);
                breaks.u16(255);
            }
            record(s, 0x001B, breaks.data());
        }
        record(s, 0x0014, QByteArray()); // HEADER, empty
        record(s, 0x0015, QByteArray()); // FOOTER, empty
        const double margins[4] = {m_sheet.leftMargin, m_sheet.rightMargin, m_sheet.topMargin, m_sheet.bottomMargin};
        for (int i = 0; i < 4; ++i) {
            Bytes m;
            m.f64(margins[i] / 25.4);
            record(s, 0x0026 + i, m.data());
        }
        Bytes setup;
        setup.u16(9); // A4
        setup.u16(m_sheet.printScale);
        setup.u16(1);
        setup.u16(1);
        setup.u16(0);
        setup.u16(m_sheet.landscape ? 0x0000 : 0x0002);
        setup.u16(600);
        setup.u16(600);
        setup.f64(0.3);
        setup.f64(0.3);
        setup.u16(1);
        record(s, 0x00A1, setup.data());
        Bytes defColWidth;
        defColWidth.u16(8);
        record(s, 0x0055, defColWidth.data());
        for (int c = 0; c < cols; ++c) {
            Bytes ci;
            ci.u16(c);
            ci.u16(c);
            // Width in 1/256 of a '0' of the default font (about 7 pixels).
            ci.u16(int(std::clamp(std::lround(m_sheet.columnWidths.at(c) / 7.0 * 256), 256L, 65535L)));
            ci.u16(15);
            ci.u16(0);
            ci.u16(0);
            record(s, 0x007D, ci.data());
        }
        Bytes dim;
        dim.u32(0);
        dim.u32(quint32(rows));
        dim.u16(0);
        dim.u16(cols);
        dim.u16(0);
        record(s, 0x0200, dim.data());
        for (int r = 0; r < rows; ++r) {
            Bytes row;
            row.u16(r);
            row.u16(0);
            row.u16(cols);
            row.u16(int(std::lround(m_sheet.rowHeights.at(r) * 15))); // twips
            row.u16(0);
            row.u16(0);
            row.u32(0x40 | 0x100 | (15u << 16));
            record(s, 0x0208, row.data());
        }
        // Cells of a row in column order; merged areas get blank cells that carry the borders.
        QMap<QPair<int, int>, QByteArray> cells;
        QList<const SheetCell *> merged;
        for (const SheetCell &c : m_sheet.cells) {
            const int xf = 16 + c.style;
            Bytes b;
            b.u16(c.row);
            b.u16(c.col);
            b.u16(xf);
            int type = 0x0201;
            if (c.value.typeId() == QMetaType::Double) {
                b.f64(c.value.toDouble());
                type = 0x0203;
            } else if (c.value.typeId() == QMetaType::QDateTime) {
                b.f64(ValueFormat::toSerial(c.value.toDateTime()));
                type = 0x0203;
            } else if (!c.text.isEmpty()) {
                QString text = c.text;
                text.remove(QLatin1Char('\r'));
                b.u32(quint32(m_stringIndex.value(text)));
                type = 0x00FD;
            }
            Bytes rec;
            record(rec, type, b.data());
            cells.insert({c.row, c.col}, rec.data());
            if (c.rowSpan > 1 || c.colSpan > 1) {
                merged.append(&c);
                for (int r = c.row; r < c.row + c.rowSpan; ++r) {
                    for (int col = c.col; col < c.col + c.colSpan; ++col) {
                        if (r == c.row && col == c.col)
                            continue;
                        Bytes blank;
                        blank.u16(r);
                        blank.u16(col);
                        blank.u16(xf);
                        Bytes brec;
                        record(brec, 0x0201, blank.data());
                        cells.insert({r, col}, brec.data());
                    }
                }
            }
        }
        for (const QByteArray &rec : std::as_const(cells))
            s.raw(rec);
        Bytes w2;
        w2.u16(0x06B6 & ~0x0002); // no grid lines, as on paper
        w2.u16(0);
        w2.u16(0);
        w2.u16(64);
        w2.u16(0);
        w2.u16(0);
        w2.u16(0);
        w2.u32(0);
        record(s, 0x023E, w2.data());
        for (qsizetype i = 0; i < merged.size(); i += 1026) {
            Bytes mc;
            const qsizetype n = std::min<qsizetype>(1026, merged.size() - i);
            mc.u16(int(n));
            for (qsizetype j = i; j < i + n; ++j) {
                const SheetCell *c = merged.at(j);
                mc.u16(c->row);
                mc.u16(c->row + c->rowSpan - 1);
                mc.u16(c->col);
                mc.u16(c->col + c->colSpan - 1);
            }
            record(s, 0x00E5, mc.data());
        }
        record(s, 0x000A, QByteArray());
    }

    const Sheet &m_sheet;
    QList<TextFont> m_fonts;
    QList<int> m_fontOf, m_formatOf;
    QStringList m_formats;
    QList<QRgb> m_palette;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    int m_stringRefs = 0;
    qsizetype m_boundSheetPos = 0;
};

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

QByteArray directoryEntry(const QString &name, int type, quint32 child, quint32 start, quint32 size)
{
    Bytes e;
    QString n = name.left(31);
    e.utf16(n);
    for (qsizetype i = n.size(); i < 32; ++i)
        e.u16(0);
    e.u16(name.isEmpty() ? 0 : int((n.size() + 1) * 2));
    e.u8(type);
    e.u8(1); // black
    e.u32(NoStream);
    e.u32(NoStream);
    e.u32(child);
    for (int i = 0; i < 16 + 4 + 16; ++i)
        e.u8(0);
    e.u32(start);
    e.u32(size);
    e.u32(0);
    return e.data();
}

// One "Workbook" stream in a version 3 compound file. The stream is padded to
// at least 4096 bytes so that no mini stream is needed. Layout: header, the
// stream, the FAT, the DIFAT sectors a large FAT needs, the directory.
QByteArray compoundFile(QByteArray stream)
{
    const qsizetype padded = std::max<qsizetype>(4096, (stream.size() + 511) / 512 * 512);
    stream.append(QByteArray(padded - stream.size(), '\0'));
    const quint32 dataSectors = quint32(padded / 512);
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        if (dataSectors + fatSectors + difatSectors + 1 <= fatSectors * 128)
            break;
        ++fatSectors;
    }
    const quint32 firstFat = dataSectors;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 dirSector = firstDifat + difatSectors;

    Bytes header;
    header.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    for (int i = 0; i < 16; ++i)
        header.u8(0);
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9);
    header.u16(6);
    for (int i = 0; i < 6; ++i)
        header.u8(0);
    header.u32(0);
    header.u32(fatSectors);
    header.u32(dirSector);
    header.u32(0);
    header.u32(0x1000);
    header.u32(EndOfChain);
    header.u32(0);
    header.u32(difatSectors ? firstDifat : EndOfChain);
    header.u32(difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        header.u32(i < fatSectors ? firstFat + i : FreeSect);

    Bytes fat;
    for (quint32 i = 0; i < dataSectors; ++i)
        fat.u32(i + 1 < dataSectors ? i + 1 : EndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.u32(FatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        fat.u32(DifSect);
    fat.u32(EndOfChain);
    while (fat.size() < qsizetype(fatSectors) * 512)
        fat.u32(FreeSect);

    // FAT sectors past the header's 109, 127 to a DIFAT sector, each pointing to the next.
    Bytes difat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 fatIndex = 109 + d * 127 + k;
            difat.u32(fatIndex < fatSectors ? firstFat + fatIndex : FreeSect);
        }
        difat.u32(d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }

    Bytes dir;
    dir.raw(directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    dir.raw(directoryEntry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(padded)));
    dir.raw(directoryEntry(QString(), 0, NoStream, 0, 0));
    dir.raw(directoryEntry(QString(), 0, NoStream, 0, 0));

    QByteArray out = header.data();
    out += stream;
    out += fat.data();
    out += difat.data();
    out += dir.data();
    return out;
}

} // namespace

void toXls(const PreparedReport &report, const QString &path)
{
    const Sheet sheet = layoutSheet(report);
    TextFile::writeAll(path, compoundFile(WorkbookWriter(sheet).build()));
}

} // namespace Report::Export
