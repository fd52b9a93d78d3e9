#include "Fr3File.h"

#include "AppError.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <optional>

namespace Report::Fr3File {
namespace {

// ---- generic XML tree ------------------------------------------------------

// Real templates nest a few levels (report, page, band, object, list); a
// file from anyone must not run the stack out.
constexpr int MaxNesting = 64;

RawNode readNode(QXmlStreamReader &xml, int depth = 1)
{
    if (depth > MaxNesting)
        throw AppError(QStringLiteral("Şablon çok derin iç içe: satır %1").arg(xml.lineNumber()));
    RawNode node;
    node.tag = xml.name().toString();
    for (const QXmlStreamAttribute &a : xml.attributes())
        node.attrs.append({a.qualifiedName().toString(), a.value().toString()});
    while (xml.readNextStartElement())
        node.children.append(readNode(xml, depth + 1));
    return node;
}

void writeNode(QXmlStreamWriter &xml, const RawNode &node)
{
    xml.writeStartElement(node.tag);
    for (const auto &[name, value] : node.attrs)
        xml.writeAttribute(name, value);
    for (const RawNode &child : node.children)
        writeNode(xml, child);
    xml.writeEndElement();
}

// ---- attribute values --------------------------------------------------------

// Files carry the saving machine's decimal separator: accept both.
double toNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QString fromNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool toBool(const QString &text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

struct NamedColor
{
    const char *name;
    QRgb rgb;
};

constexpr std::array<NamedColor, 20> namedColors{{
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080},  {"clPurple", 0x800080}, {"clTeal", 0x008080},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},  {"clLime", 0x00FF00},  {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
    {"clWindow", 0xFFFFFF}, {"clWindowText", 0x000000}, {"clBtnFace", 0xF0F0F0}, {"clCream", 0xF0FBFF},
}};

// Colours are written as the platform's colour numbers: 0x00BBGGRR.
QColor colorOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("clNone"))
        return QColor();
    for (const NamedColor &c : namedColors) {
        if (t == QLatin1String(c.name))
            return QColor::fromRgb(c.rgb);
    }
    bool ok = false;
    qint64 v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return QColor(Qt::black);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString fromColor(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("clNone");
    // Only the sixteen plain colour names are written back.
    for (size_t i = 0; i < 16; ++i) {
        if ((color.rgb() & 0xFFFFFF) == namedColors[i].rgb)
            return QLatin1String(namedColors[i].name);
    }
    return QString::number(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// Pixels or millimetres; far beyond any paper.
constexpr double MaxCoordinate = 1e6;
// Rows a band without a dataset prints.
constexpr int MaxRowCount = 100000;

template<typename E, size_t N>
E toEnum(const QString &text, const std::array<const char *, N> &names, E def)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return E(i);
    }
    return def;
}

constexpr std::array<const char *, 4> hAlignNames{"haLeft", "haRight", "haCenter", "haBlock"};
constexpr std::array<const char *, 3> vAlignNames{"vaTop", "vaBottom", "vaCenter"};
constexpr std::array<const char *, 6> lineStyleNames{"fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble"};
constexpr std::array<const char *, 4> formatKindNames{"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
constexpr std::array<const char *, 3> stretchNames{"smDontStretch", "smActualHeight", "smMaxHeight"};
constexpr std::array<const char *, 7> shapeNames{"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle",
                                                 "skDiamond", "skDiagonal1", "skDiagonal2"};

// Takes the attributes we understand out of a list; what stays is kept as read.
class Attrs
{
public:
    explicit Attrs(AttrList list) : m_list(std::move(list)) {}

    std::optional<QString> take(const char *name)
    {
        for (qsizetype i = 0; i < m_list.size(); ++i) {
            if (m_list.at(i).first == QLatin1String(name))
                return m_list.takeAt(i).second;
        }
        return std::nullopt;
    }
    void string(const char *name, QString *out)
    {
        if (auto v = take(name))
            *out = *v;
    }
    // Numbers outside an attribute's range are refused: converting them
    // would be undefined, using them absurd.
    void number(const char *name, double *out, double lo = -MaxCoordinate, double hi = MaxCoordinate)
    {
        if (auto v = take(name))
            *out = inRange(name, *v, lo, hi);
    }
    void integer(const char *name, int *out, int lo = -int(MaxCoordinate), int hi = int(MaxCoordinate))
    {
        if (auto v = take(name))
            *out = int(inRange(name, *v, lo, hi));
    }
    static double inRange(const char *name, const QString &text, double lo, double hi)
    {
        const double v = toNumber(text);
        if (!(v >= lo && v <= hi)) {
            const QString shown = text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
            throw AppError(QStringLiteral("Şablonda %1 değeri geçersiz: \"%2\" (%3 ile %4 arasında olmalı).")
                               .arg(QLatin1String(name), shown)
                               .arg(lo, 0, 'g', 10)
                               .arg(hi, 0, 'g', 10));
        }
        return v;
    }
    void boolean(const char *name, bool *out)
    {
        if (auto v = take(name))
            *out = toBool(*v);
    }
    void color(const char *name, QColor *out)
    {
        if (auto v = take(name))
            *out = colorOf(*v);
    }
    template<typename E, size_t N>
    void enumeration(const char *name, const std::array<const char *, N> &names, E *out)
    {
        if (auto v = take(name))
            *out = toEnum(*v, names, *out);
    }
    AttrList rest() const { return m_list; }

private:
    AttrList m_list;
};

// Writes only what differs from the default, as the format does.
class AttrWriter
{
public:
    void string(const char *name, const QString &value, const QString &def = QString())
    {
        if (value != def)
            m_list.append({QLatin1String(name), value});
    }
    void always(const char *name, const QString &value) { m_list.append({QLatin1String(name), value}); }
    void number(const char *name, double value, double def = 0)
    {
        if (value != def)
            m_list.append({QLatin1String(name), fromNumber(value)});
    }
    void boolean(const char *name, bool value, bool def)
    {
        if (value != def)
            m_list.append({QLatin1String(name), fromBool(value)});
    }
    void color(const char *name, const QColor &value, const QColor &def)
    {
        if (value != def)
            m_list.append({QLatin1String(name), fromColor(value)});
    }
    template<typename E, size_t N>
    void enumeration(const char *name, const std::array<const char *, N> &names, E value, E def)
    {
        if (value != def)
            m_list.append({QLatin1String(name), QLatin1String(names[size_t(value)])});
    }
    void extra(const AttrList &list) { m_list += list; }
    AttrList list() const { return m_list; }

private:
    AttrList m_list;
};

// ---- typed model ---------------------------------------------------------------

void readFont(Attrs &a, TextFont *font)
{
    a.integer("Font.Charset", &font->charset, 0, 255);
    a.color("Font.Color", &font->color);
    a.integer("Font.Height", &font->height, -1000, 1000);
    if (auto size = a.take("Font.Size"))
        font->height = -qRound(Attrs::inRange("Font.Size", *size, 0, 750) * 96.0 / 72.0);
    a.string("Font.Name", &font->name);
    a.integer("Font.Style", &font->style, 0, 15);
}

void writeFont(AttrWriter &w, const TextFont &font)
{
    const TextFont def;
    w.number("Font.Charset", font.charset, def.charset);
    w.color("Font.Color", font.color, def.color);
    w.number("Font.Height", font.height, def.height);
    w.string("Font.Name", font.name, def.name);
    w.number("Font.Style", font.style, def.style);
}

void readFrame(Attrs &a, Frame *frame)
{
    a.color("Frame.Color", &frame->color);
    a.enumeration("Frame.Style", lineStyleNames, &frame->style);
    a.integer("Frame.Typ", &frame->typ, 0, 15);
    a.number("Frame.Width", &frame->width, 0, 100);
}

void writeFrame(AttrWriter &w, const Frame &frame)
{
    const Frame def;
    w.color("Frame.Color", frame.color, def.color);
    w.enumeration("Frame.Style", lineStyleNames, frame.style, def.style);
    w.number("Frame.Typ", frame.typ, def.typ);
    w.number("Frame.Width", frame.width, def.width);
}

ReportObject readObject(const RawNode &node)
{
    ReportObject o;
    o.tag = node.tag;
    if (node.tag == QLatin1String("TfrxMemoView"))
        o.kind = ObjectKind::Memo;
    else if (node.tag == QLatin1String("TfrxSysMemoView"))
        o.kind = ObjectKind::SysMemo;
    else if (node.tag == QLatin1String("TfrxLineView"))
        o.kind = ObjectKind::Line;
    else if (node.tag == QLatin1String("TfrxShapeView"))
        o.kind = ObjectKind::Shape;
    else
        o.kind = ObjectKind::Other;
    o.children = node.children;
    if (o.kind == ObjectKind::Other) {
        // Kept whole; only the geometry is read, for the designer.
        Attrs a(node.attrs);
        a.string("Name", &o.name);
        a.number("Left", &o.left);
        a.number("Top", &o.top);
        a.number("Width", &o.width);
        a.number("Height", &o.height);
        o.extra = node.attrs;
        return o;
    }
    Attrs a(node.attrs);
    a.string("Name", &o.name);
    a.number("Left", &o.left);
    a.number("Top", &o.top);
    a.number("Width", &o.width);
    a.number("Height", &o.height);
    a.boolean("Visible", &o.visible);
    a.boolean("AllowExpressions", &o.allowExpressions);
    a.string("DataField", &o.dataField);
    a.string("DataSetName", &o.dataSetName);
    a.take("DataSet"); // a component name of the saving program, meaningless here
    a.enumeration("DisplayFormat.Kind", formatKindNames, &o.displayFormat.kind);
    a.string("DisplayFormat.FormatStr", &o.displayFormat.formatStr);
    a.string("DisplayFormat.DecimalSeparator", &o.displayFormat.decimalSeparator);
    readFont(a, &o.font);
    readFrame(a, &o.frame);
    a.color("Color", &o.fill);
    a.color("Fill.BackColor", &o.fill);
    a.enumeration("HAlign", hAlignNames, &o.hAlign);
    a.enumeration("VAlign", vAlignNames, &o.vAlign);
    a.boolean("ParentFont", &o.parentFont);
    a.boolean("WordWrap", &o.wordWrap);
    a.enumeration("StretchMode", stretchNames, &o.stretch);
    a.boolean("Diagonal", &o.diagonal);
    a.enumeration("Shape", shapeNames, &o.shape);
    // Memo text: "Text" in newer files, "Memo.UTF8W" / "Memo.UTF8" / "Memo.Text" in older ones.
    for (const char *key : {"Memo.UTF8W", "Memo.UTF8", "Memo.Text", "Text"}) {
        if (auto v = a.take(key))
            o.text = *v;
    }
    o.extra = a.rest();
    return o;
}

RawNode writeObject(const ReportObject &o)
{
    RawNode node;
    node.tag = o.tag;
    node.children = o.children;
    if (o.kind == ObjectKind::Other) {
        node.attrs = o.extra;
        auto set = [&node](const char *key, double v) {
            for (auto &attr : node.attrs) {
                if (attr.first == QLatin1String(key))
                    attr.second = fromNumber(v);
            }
        };
        set("Left", o.left);
        set("Top", o.top);
        set("Width", o.width);
        set("Height", o.height);
        return node;
    }
    const ReportObject def;
    AttrWriter w;
    w.always("Name", o.name);
    w.always("Left", fromNumber(o.left));
    w.always("Top", fromNumber(o.top));
    w.always("Width", fromNumber(o.width));
    w.always("Height", fromNumber(o.height));
    w.boolean("Visible", o.visible, true);
    w.boolean("AllowExpressions", o.allowExpressions, true);
    w.string("DataField", o.dataField);
    w.string("DataSetName", o.dataSetName);
    w.enumeration("DisplayFormat.Kind", formatKindNames, o.displayFormat.kind, DisplayFormat::Text);
    w.string("DisplayFormat.FormatStr", o.displayFormat.formatStr);
    w.string("DisplayFormat.DecimalSeparator", o.displayFormat.decimalSeparator);
    writeFont(w, o.font);
    writeFrame(w, o.frame);
    w.color("Fill.BackColor", o.fill, def.fill);
    w.enumeration("HAlign", hAlignNames, o.hAlign, def.hAlign);
    w.enumeration("VAlign", vAlignNames, o.vAlign, def.vAlign);
    w.boolean("ParentFont", o.parentFont, true);
    w.boolean("WordWrap", o.wordWrap, true);
    w.enumeration("StretchMode", stretchNames, o.stretch, def.stretch);
    w.boolean("Diagonal", o.diagonal, false);
    w.enumeration("Shape", shapeNames, o.shape, def.shape);
    if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo)
        w.always("Text", o.text);
    w.extra(o.extra);
    node.attrs = w.list();
    return node;
}

bool isObjectTag(const QString &tag)
{
    return tag.startsWith(QLatin1String("Tfrx")) && tag.endsWith(QLatin1String("View"));
}

Band readBand(const RawNode &node, BandType type)
{
    Band b;
    b.type = type;
    Attrs a(node.attrs);
    a.string("Name", &b.name);
    a.number("Left", &b.left);
    a.number("Top", &b.top);
    a.number("Width", &b.width);
    a.number("Height", &b.height);
    a.string("DataSetName", &b.dataSetName);
    a.take("DataSet");
    a.integer("RowCount", &b.rowCount, 0, MaxRowCount);
    a.boolean("Stretched", &b.stretched);
    a.boolean("ReprintOnNewPage", &b.reprintOnNewPage);
    a.boolean("StartNewPage", &b.startNewPage);
    a.boolean("PrintOnFirstPage", &b.printOnFirstPage);
    a.string("Child", &b.child);
    b.extra = a.rest();
    for (const RawNode &child : node.children) {
        if (isObjectTag(child.tag))
            b.objects.append(readObject(child));
        else
            b.children.append(child);
    }
    return b;
}

RawNode writeBand(const Band &b)
{
    RawNode node;
    node.tag = bandTag(b.type);
    AttrWriter w;
    w.always("Name", b.name);
    w.always("Left", fromNumber(b.left));
    w.always("Top", fromNumber(b.top));
    w.always("Width", fromNumber(b.width));
    w.always("Height", fromNumber(b.height));
    w.string("DataSetName", b.dataSetName);
    w.number("RowCount", b.rowCount, 0);
    w.boolean("Stretched", b.stretched, false);
    w.boolean("ReprintOnNewPage", b.reprintOnNewPage, false);
    w.boolean("StartNewPage", b.startNewPage, false);
    w.boolean("PrintOnFirstPage", b.printOnFirstPage, true);
    w.string("Child", b.child);
    w.extra(b.extra);
    node.attrs = w.list();
    for (const ReportObject &o : b.objects)
        node.children.append(writeObject(o));
    node.children += b.children;
    return node;
}

Page readPage(const RawNode &node)
{
    Page p;
    Attrs a(node.attrs);
    a.string("Name", &p.name);
    a.number("PaperWidth", &p.paperWidth);
    a.number("PaperHeight", &p.paperHeight);
    a.integer("PaperSize", &p.paperSize, 0, 65535);
    if (auto o = a.take("Orientation"))
        p.landscape = *o == QLatin1String("poLandscape");
    a.number("LeftMargin", &p.leftMargin);
    a.number("RightMargin", &p.rightMargin);
    a.number("TopMargin", &p.topMargin);
    a.number("BottomMargin", &p.bottomMargin);
    readFont(a, &p.font);
    p.extra = a.rest();
    for (const RawNode &child : node.children) {
        BandType type;
        if (bandTypeFromTag(child.tag, &type))
            p.bands.append(readBand(child, type));
        else if (isObjectTag(child.tag))
            p.objects.append(readObject(child));
        else
            p.children.append(child);
    }
    return p;
}

RawNode writePage(const Page &p)
{
    RawNode node;
    node.tag = QStringLiteral("TfrxReportPage");
    AttrWriter w;
    w.always("Name", p.name);
    w.always("PaperWidth", fromNumber(p.paperWidth));
    w.always("PaperHeight", fromNumber(p.paperHeight));
    w.always("PaperSize", QString::number(p.paperSize));
    if (p.landscape)
        w.always("Orientation", QStringLiteral("poLandscape"));
    w.always("LeftMargin", fromNumber(p.leftMargin));
    w.always("RightMargin", fromNumber(p.rightMargin));
    w.always("TopMargin", fromNumber(p.topMargin));
    w.always("BottomMargin", fromNumber(p.bottomMargin));
    writeFont(w, p.font);
    w.extra(p.extra);
    node.attrs = w.list();
    for (const Band &b : p.bands)
        node.children.append(writeBand(b));
    for (const ReportObject &o : p.objects)
        node.children.append(writeObject(o));
    node.children += p.children;
    return node;
}

// Older files keep the dataset list inside a binary property stream; the
// aliases can still be read from it.
void readLegacyDatasets(const QString &hex, QList<DatasetRef> *out)
{
    const QString text = QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()));
    qsizetype from = 0;
    const QLatin1String key("DataSetName=\"");
    while ((from = text.indexOf(key, from)) >= 0) {
        from += key.size();
        const qsizetype end = text.indexOf(QLatin1Char('"'), from);
        if (end < 0)
            break;
        out->append({QString(), text.mid(from, end - from)});
        from = end;
    }
}

Template readTemplate(const RawNode &root)
{
    Template t;
    Attrs a(root.attrs);
    a.string("Version", &t.version);
    a.string("ScriptText.Text", &t.scriptText);
    if (auto prop = a.take("PropData"))
        readLegacyDatasets(*prop, &t.datasets);
    t.extra = a.rest();
    for (const RawNode &child : root.children) {
        if (child.tag == QLatin1String("TfrxReportPage")) {
            t.pages.append(readPage(child));
        } else if (child.tag == QLatin1String("Datasets")) {
            for (const RawNode &item : child.children) {
                Attrs ia(item.attrs);
                DatasetRef ref;
                ia.string("DataSet", &ref.dataSet);
                ia.string("DataSetName", &ref.dataSetName);
                t.datasets.append(ref);
            }
        } else if (child.tag == QLatin1String("Variables")) {
            for (const RawNode &item : child.children) {
                Attrs ia(item.attrs);
                Variable v;
                ia.string("Name", &v.name);
                ia.string("Value", &v.value);
                t.variables.append(v);
            }
        } else {
            t.children.append(child);
        }
    }
    return t;
}

RawNode writeTemplate(const Template &t)
{
    RawNode root;
    root.tag = QStringLiteral("TfrxReport");
    AttrWriter w;
    w.always("Version", t.version);
    w.always("ScriptText.Text", t.scriptText);
    w.extra(t.extra);
    root.attrs = w.list();
    // Data pages first, as the format has them.
    root.children = t.children;
    if (!t.datasets.isEmpty()) {
        RawNode list{QStringLiteral("Datasets"), {}, {}};
        for (const DatasetRef &ref : t.datasets) {
            AttrWriter iw;
            iw.string("DataSet", ref.dataSet);
            iw.always("DataSetName", ref.dataSetName);
            list.children.append({QStringLiteral("item"), iw.list(), {}});
        }
        root.children.append(list);
    }
    if (!t.variables.isEmpty()) {
        RawNode list{QStringLiteral("Variables"), {}, {}};
        for (const Variable &v : t.variables) {
            AttrWriter iw;
            iw.always("Name", v.name);
            iw.string("Value", v.value);
            list.children.append({QStringLiteral("item"), iw.list(), {}});
        }
        root.children.append(list);
    }
    for (const Page &p : t.pages)
        root.children.append(writePage(p));
    return root;
}

} // namespace

Template parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement()) {
        throw AppError(QStringLiteral("Şablon okunamadı (satır %1): %2")
                           .arg(reader.lineNumber())
                           .arg(reader.errorString()));
    }
    if (reader.name() != QLatin1String("TfrxReport"))
        throw AppError(QStringLiteral("Şablon bir rapor değil: kök öğe <%1>.").arg(reader.name().toString()));
    const RawNode root = readNode(reader);
    if (reader.hasError()) {
        throw AppError(QStringLiteral("Şablon okunamadı (satır %1): %2")
                           .arg(reader.lineNumber())
                           .arg(reader.errorString()));
    }
    return readTemplate(root);
}

QByteArray toXml(const Template &report)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // The declaration as templates have always carried it; the writer's own spells the encoding in capitals.
    xml.writeProcessingInstruction(QStringLiteral("xml"),
                                   QStringLiteral("version=\"1.0\" encoding=\"utf-8\" standalone=\"no\""));
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    writeNode(xml, writeTemplate(report));
    xml.writeEndDocument();
    return out;
}

Template load(const QString &path, bool *found)
{
    if (found)
        *found = false;
    if (!QFileInfo(path).isFile())
        return Template();
    Template t = parse(TextFile::readAll(path));
    if (found)
        *found = true;
    return t;
}

void save(const Template &report, const QString &path)
{
    TextFile::writeAll(path, toXml(report));
}

QColor toColor(const QString &text)
{
    return colorOf(text);
}

} // namespace Report::Fr3File
