#include "ReportEngine.h"

#include "AppError.h"
#include "Fr3File.h"
#include "ReportExpression.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace Report {
namespace {

bool isScriptEmpty(const QString &script)
{
    QString s = script.simplified().toLower();
    s.remove(QLatin1Char(' '));
    return s.isEmpty() || s == QLatin1String("beginend.");
}

bool isEventAttribute(const QString &name)
{
    static const QRegularExpression event(QStringLiteral("^On[A-Z]"));
    return event.match(name).hasMatch();
}

QString extraValue(const AttrList &attrs, const char *name)
{
    for (const auto &[key, value] : attrs) {
        if (key == QLatin1String(name))
            return value;
    }
    return QString();
}

// A number is never broken over lines: it prints on one line, in a smaller
// font where it does not fit its memo, and as "#" marks where even the
// smallest font does not.
void fitNumber(PreparedObject *o)
{
    switch (o->value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: break;
    default: return;
    }
    if (o->text.isEmpty() || o->text.contains(QLatin1Char('\n')) || !o->runs.isEmpty())
        return;
    o->wordWrap = false;
    const double width = o->rect.width() - 2 * MemoGapX;
    const TextFont own = o->font;
    constexpr int SmallestPixels = 5;
    for (;;) {
        if (QFontMetricsF(qtFont(o->font)).horizontalAdvance(o->text) <= width)
            return;
        if (o->font.pixelSize() <= SmallestPixels)
            break;
        o->font.height = o->font.height < 0 ? o->font.height + 1 : o->font.height - 1;
    }
    o->font = own;
    const double mark = QFontMetricsF(qtFont(o->font)).horizontalAdvance(QLatin1Char('#'));
    o->text = QString(std::max(1, int(width / mark)), QLatin1Char('#'));
}

// Pages and bands printed in columns, which this engine does not lay out.
bool isMultiColumn(const AttrList &attrs)
{
    return extraValue(attrs, "Columns").toInt() > 1;
}

// A memo's conditional look: where the condition holds, the font style,
// font colour and fill given replace the memo's own.
struct Highlight
{
    std::shared_ptr<Expression> condition;
    std::optional<int> fontStyle;
    QColor fontColor; // invalid: keep the memo's
    std::optional<QColor> fill;
};

struct CompiledObject
{
    const ReportObject *source = nullptr;
    CompiledText text;
    bool hideZeros = false;
    bool textTags = false; // <b>, <i>, <font color> … format the text
    Highlight highlight;
};

struct CompiledBand
{
    const Band *band = nullptr;
    QList<CompiledObject> objects;
    QList<AggregatePtr> aggregates; // aggregates shown in this band
    std::shared_ptr<Expression> filter; // data bands: records for which it is false are skipped
};

// One preparation pass over the template.
class Run : public ExprEnvironment
{
public:
    Run(const Template &report, const QList<ReportDataset *> &datasets, const QDateTime &start)
        : m_report(report), m_datasets(datasets), m_start(start)
    {
    }

    QStringList compile();
    PreparedReport layout(int totalPages);
    bool usesTotalPages() const { return m_usesTotalPages; }

    // ExprEnvironment
    ReportDataset *dataset(const QString &name) const override
    {
        for (ReportDataset *ds : m_datasets) {
            if (ds->userName().compare(name, Qt::CaseInsensitive) == 0)
                return ds;
        }
        return nullptr;
    }
    int row(const ReportDataset *ds) const override
    {
        const auto it = m_rows.find(ds);
        return it != m_rows.end() ? it->second : ds->currentRow();
    }
    QVariant variable(const QString &name, bool *known) override;
    bool hasVariable(const QString &name) const override;

private:
    CompiledBand compileBand(const Band &band, QStringList *errors);
    void compileObjects(const QList<ReportObject> &objects, CompiledBand *out, QStringList *errors);

    void layoutPage(const Page &page, int pageIndex);
    void newPage();
    void finishPage();
    void printBand(const CompiledBand &band, bool reprint = false);
    PreparedObject prepareObject(const CompiledObject &c, BandType band);
    void printSection(const CompiledBand *data, const QList<const CompiledBand *> &headers,
                      const QList<const CompiledBand *> &footers);
    void resetAggregates(const CompiledBand &band);
    const CompiledBand *childOf(const CompiledBand &band) const;

    const Template &m_report;
    const QList<ReportDataset *> &m_datasets;
    QDateTime m_start;

    QList<QList<CompiledBand>> m_pages; // per template page, in print order
    QList<QList<CompiledObject>> m_pageObjects;
    QList<AggregatePtr> m_aggregates;
    QHash<QString, Expression> m_variables;
    bool m_usesTotalPages = false;

    // layout state
    std::map<const ReportDataset *, int> m_rows;
    PreparedReport m_out;
    const Page *m_page = nullptr;
    const QList<CompiledBand> *m_bands = nullptr;
    const QList<CompiledObject> *m_looseObjects = nullptr;
    const CompiledBand *m_pageHeader = nullptr;
    const CompiledBand *m_pageFooter = nullptr;
    QList<const CompiledBand *> m_reprintHeaders;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_pageOpen = false;
    bool m_titlePending = false;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    int m_line = 0;
    // A highlight's condition reads the memo's value as "Value".
    bool m_compilingHighlight = false;
    QVariant m_memoValue;
};

bool Run::hasVariable(const QString &name) const
{
    static const QStringList system{QStringLiteral("Page"), QStringLiteral("Page#"), QStringLiteral("TotalPages"),
                                    QStringLiteral("TotalPages#"), QStringLiteral("Date"), QStringLiteral("Time"),
                                    QStringLiteral("Line"), QStringLiteral("Line#")};
    if (system.contains(name, Qt::CaseInsensitive))
        return true;
    if (m_compilingHighlight && name.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
        return true;
    for (const Variable &v : m_report.variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariant Run::variable(const QString &name, bool *known)
{
    *known = true;
    const QString n = name.toLower();
    if (n == QLatin1String("page") || n == QLatin1String("page#"))
        return m_pageNumber;
    if (n == QLatin1String("totalpages") || n == QLatin1String("totalpages#"))
        return m_totalPages;
    if (n == QLatin1String("date"))
        return m_start.date();
    if (n == QLatin1String("time"))
        return m_start.time();
    if (n == QLatin1String("line") || n == QLatin1String("line#"))
        return m_line;
    const auto it = m_variables.constFind(n);
    if (it != m_variables.constEnd())
        return it->evaluate(*this);
    if (n == QLatin1String("value"))
        return m_memoValue;
    *known = false;
    return QVariant();
}

void Run::compileObjects(const QList<ReportObject> &objects, CompiledBand *out, QStringList *errors)
{
    for (const ReportObject &o : objects) {
        if (!o.visible || o.kind == ObjectKind::Other)
            continue;
        CompiledObject c;
        c.source = &o;
        c.hideZeros = extraValue(o.extra, "HideZeros").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        c.textTags = extraValue(o.extra, "AllowHTMLTags").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
            QString text = o.text;
            if (text.isEmpty() && !o.dataField.isEmpty())
                text = QStringLiteral("[%1.\"%2\"]").arg(o.dataSetName, o.dataField);
            try {
                if (o.allowExpressions) {
                    c.text = CompiledText::compile(text, *this, &out->aggregates);
                } else {
                    c.text = CompiledText::compile(QStringLiteral("['%1']").arg(QString(text).replace(
                                                       QLatin1Char('\''), QLatin1String("''"))),
                                                   *this, &out->aggregates);
                }
            } catch (const AppError &e) {
                errors->append(QStringLiteral("%1: %2").arg(o.name, e.message()));
                continue;
            }
            if (c.text.usesVariable(QStringLiteral("TotalPages")) || c.text.usesVariable(QStringLiteral("TotalPages#")))
                m_usesTotalPages = true;
            const QString condition = extraValue(o.extra, "Highlight.Condition");
            if (!condition.trimmed().isEmpty()) {
                m_compilingHighlight = true;
                try {
                    c.highlight.condition = std::make_shared<Expression>(
                        Expression::compile(condition, *this, &out->aggregates));
                } catch (const AppError &e) {
                    errors->append(QStringLiteral("%1: %2").arg(o.name, e.message()));
                }
                m_compilingHighlight = false;
                bool ok = false;
                const int style = extraValue(o.extra, "Highlight.Font.Style").toInt(&ok);
                if (ok)
                    c.highlight.fontStyle = style;
                const QString fontColor = extraValue(o.extra, "Highlight.Font.Color");
                if (!fontColor.isEmpty())
                    c.highlight.fontColor = Fr3File::toColor(fontColor);
                const QString fill = extraValue(o.extra, "Highlight.Color");
                if (!fill.isEmpty())
                    c.highlight.fill = Fr3File::toColor(fill);
            }
        }
        out->objects.append(std::move(c));
    }
}

CompiledBand Run::compileBand(const Band &band, QStringList *errors)
{
    CompiledBand c;
    c.band = &band;
    switch (band.type) {
    case BandType::GroupHeader:
    case BandType::GroupFooter:
    case BandType::ColumnHeader:
    case BandType::ColumnFooter:
    case BandType::Overlay:
        errors->append(QStringLiteral("%1: \"%2\" bandı desteklenmiyor.").arg(band.name, bandTitle(band.type)));
        return c;
    default: break;
    }
    if (isMultiColumn(band.extra))
        errors->append(QStringLiteral("%1: çok sütunlu bantlar desteklenmiyor.").arg(band.name));
    if (band.isData() && !band.dataSetName.isEmpty() && !dataset(band.dataSetName))
        errors->append(QStringLiteral("%1: \"%2\" adında bir veri kümesi yok.").arg(band.name, band.dataSetName));
    if (band.isData() && band.dataSetName.isEmpty() && band.rowCount <= 0)
        errors->append(QStringLiteral("%1: bandın veri kümesi seçilmemiş.").arg(band.name));
    const QString filter = extraValue(band.extra, "Filter");
    if (band.isData() && !filter.trimmed().isEmpty()) {
        try {
            c.filter = std::make_shared<Expression>(Expression::compile(filter, *this, &c.aggregates));
        } catch (const AppError &e) {
            errors->append(QStringLiteral("%1: %2").arg(band.name, e.message()));
        }
    }
    compileObjects(band.objects, &c, errors);
    return c;
}

QStringList Run::compile()
{
    QStringList errors;
    if (!isScriptEmpty(m_report.scriptText))
        errors.append(QStringLiteral("Şablon bir rapor betiği içeriyor; rapor betikleri çalıştırılmaz. "
                                     "Betiği tasarımcıda silin."));
    auto checkEvents = [&errors](const QString &owner, const AttrList &attrs) {
        for (const auto &[name, value] : attrs) {
            if (isEventAttribute(name) && !value.isEmpty())
                errors.append(QStringLiteral("%1: %2 olayı bir betik yordamı çağırıyor; rapor betikleri çalıştırılmaz.")
                                  .arg(owner, name));
        }
    };
    checkEvents(QStringLiteral("Rapor"), m_report.extra);
    for (const DatasetRef &ref : m_report.datasets) {
        if (!dataset(ref.dataSetName))
            errors.append(QStringLiteral("\"%1\" adında bir veri kümesi yok.").arg(ref.dataSetName));
    }
    for (const Variable &v : m_report.variables) {
        if (v.name.startsWith(QLatin1Char(' ')) || v.value.isEmpty())
            continue;
        try {
            m_variables.insert(v.name.toLower(), Expression::compile(v.value, *this, &m_aggregates));
        } catch (const AppError &e) {
            errors.append(QStringLiteral("%1: %2").arg(v.name, e.message()));
        }
    }
    for (const Page &page : m_report.pages) {
        checkEvents(page.name, page.extra);
        if (isMultiColumn(page.extra))
            errors.append(QStringLiteral("%1: çok sütunlu sayfalar desteklenmiyor.").arg(page.name));
        QList<const Band *> sorted;
        for (const Band &b : page.bands)
            sorted.append(&b);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Band *a, const Band *b) { return a->top < b->top; });
        QList<CompiledBand> bands;
        for (const Band *b : sorted) {
            checkEvents(b->name, b->extra);
            for (const ReportObject &o : b->objects)
                checkEvents(o.name, o.extra);
            bands.append(compileBand(*b, &errors));
        }
        // An aggregate without a band counts the data band its footer closes,
        // or the page's first data band.
        const CompiledBand *lastData = nullptr;
        const CompiledBand *firstData = nullptr;
        for (const CompiledBand &b : bands) {
            if (b.band->isData()) {
                lastData = &b;
                if (!firstData)
                    firstData = &b;
            }
        }
        for (const CompiledBand &b : bands) {
            if (b.band->isData())
                lastData = &b;
            for (const AggregatePtr &agg : b.aggregates) {
                if (agg->bandName.isEmpty()) {
                    const CompiledBand *target = b.band->type == BandType::Footer ? lastData : firstData;
                    if (target)
                        agg->bandName = target->band->name;
                }
                const bool found = std::any_of(bands.begin(), bands.end(), [&agg](const CompiledBand &d) {
                    return d.band->isData() && d.band->name.compare(agg->bandName, Qt::CaseInsensitive) == 0;
                });
                if (!found)
                    errors.append(QStringLiteral("%1: toplamın bandı \"%2\" bir veri bandı değil.")
                                      .arg(b.band->name, agg->bandName));
            }
            m_aggregates += b.aggregates;
        }
        CompiledBand loose;
        compileObjects(page.objects, &loose, &errors);
        m_pages.append(bands);
        m_pageObjects.append(loose.objects);
    }
    return errors;
}

const CompiledBand *Run::childOf(const CompiledBand &band) const
{
    if (band.band->child.isEmpty())
        return nullptr;
    for (const CompiledBand &b : *m_bands) {
        if (b.band->type == BandType::Child && b.band->name.compare(band.band->child, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

void Run::resetAggregates(const CompiledBand &band)
{
    for (const AggregatePtr &agg : band.aggregates) {
        if (!(agg->flags & 2))
            agg->reset();
    }
}

void Run::finishPage()
{
    if (!m_pageOpen)
        return;
    if (m_pageFooter) {
        m_y = m_page->heightPx() - m_page->bottomMargin * PixelsPerMm - m_pageFooter->band->height;
        printBand(*m_pageFooter, true);
        resetAggregates(*m_pageFooter);
    }
    m_pageOpen = false;
}

void Run::newPage()
{
    finishPage();
    PreparedPage page;
    page.widthMm = m_page->paperWidth;
    page.heightMm = m_page->paperHeight;
    page.landscape = m_page->landscape;
    page.leftMargin = m_page->leftMargin;
    page.rightMargin = m_page->rightMargin;
    page.topMargin = m_page->topMargin;
    page.bottomMargin = m_page->bottomMargin;
    m_out.pages.append(page);
    m_pageOpen = true;
    ++m_pageNumber;
    m_y = m_page->topMargin * PixelsPerMm;
    if (m_titlePending) {
        m_titlePending = false;
        for (const CompiledBand &b : *m_bands) {
            if (b.band->type == BandType::ReportTitle)
                printBand(b, true);
        }
    }
    if (m_pageHeader && (m_pageNumber > 1 || m_pageHeader->band->printOnFirstPage))
        printBand(*m_pageHeader, true);
    for (const CompiledBand *h : m_reprintHeaders)
        printBand(*h, true);
    m_bodyTop = m_y;
    // Objects placed on the page itself print on every page.
    const double x0 = m_page->leftMargin * PixelsPerMm;
    const double y0 = m_page->topMargin * PixelsPerMm;
    for (const CompiledObject &c : *m_looseObjects) {
        PreparedObject o = prepareObject(c, BandType::MasterData);
        o.rect.translate(x0, y0);
        m_out.pages.last().objects.append(o);
    }
}

// An object as it prints for the current record, at its place inside its
// band or page; stretching is the band's business.
PreparedObject Run::prepareObject(const CompiledObject &c, BandType band)
{
    const ReportObject &s = *c.source;
    PreparedObject o;
    o.kind = s.kind;
    o.name = s.name;
    o.band = band;
    o.rect = QRectF(s.left, s.top, s.width, s.height);
    o.font = s.font;
    o.frame = s.frame;
    o.hAlign = s.hAlign;
    o.vAlign = s.vAlign;
    o.wordWrap = s.wordWrap;
    o.fill = s.fill;
    o.diagonal = s.diagonal;
    o.shape = s.shape;
    o.displayFormat = s.displayFormat;
    if (s.kind != ObjectKind::Memo && s.kind != ObjectKind::SysMemo)
        return o;
    o.text = c.text.evaluate(*this, s.displayFormat);
    o.value = c.text.singleValue(*this);
    o.valueType = c.text.singleFieldType();
    if (c.hideZeros && o.value.isValid() && o.value.typeId() != QMetaType::QString && o.value.toDouble() == 0) {
        o.text.clear();
        o.value = QVariant();
    }
    if (c.highlight.condition) {
        m_memoValue = o.value;
        if (c.highlight.condition->evaluate(*this).toBool()) {
            if (c.highlight.fontStyle)
                o.font.style = *c.highlight.fontStyle;
            if (c.highlight.fontColor.isValid())
                o.font.color = c.highlight.fontColor;
            if (c.highlight.fill)
                o.fill = *c.highlight.fill;
        }
    }
    if (c.textTags)
        o.text = parseTextTags(o.text, &o.runs);
    fitNumber(&o);
    return o;
}

void Run::printBand(const CompiledBand &band, bool reprint)
{
    const Band &b = *band.band;
    // Evaluate first: a stretching band's height depends on its texts.
    QList<PreparedObject> objects;
    double height = b.height;
    for (const CompiledObject &c : band.objects) {
        const ReportObject &s = *c.source;
        PreparedObject o = prepareObject(c, b.type);
        if (s.kind == ObjectKind::Memo || s.kind == ObjectKind::SysMemo) {
            if (b.stretched && s.stretch != StretchMode::None && !o.text.isEmpty()) {
                const int lines = lineCount(o.text, o.font, s.width - 2 * MemoGapX, o.wordWrap, o.runs);
                const double h = lines * lineHeight(s.font) + 2 * MemoGapY;
                if (h > s.height + 0.5)
                    o.rect.setHeight(h);
                height = std::max(height, s.top + o.rect.height());
            }
        }
        objects.append(o);
    }
    if (b.stretched) {
        for (int i = 0; i < objects.size(); ++i) {
            if (band.objects.at(i).source->stretch == StretchMode::MaxHeight)
                objects[i].rect.setHeight(height - objects[i].rect.top());
        }
    }
    if (!reprint) {
        const double bottom = m_page->heightPx() - m_page->bottomMargin * PixelsPerMm
                              - (m_pageFooter ? m_pageFooter->band->height : 0);
        // A band that does not fit goes to a new page, unless the page holds nothing else.
        if (!m_pageOpen || (b.startNewPage && m_y > m_bodyTop) || (m_y + height > bottom && m_y > m_bodyTop))
            newPage();
    }
    const double x = m_page->leftMargin * PixelsPerMm + b.left;
    for (PreparedObject &o : objects) {
        o.rect.translate(x, m_y);
        m_out.pages.last().objects.append(o);
    }
    m_y += height;
    if (const CompiledBand *child = childOf(band))
        printBand(*child, reprint);
}

void Run::printSection(const CompiledBand *data, const QList<const CompiledBand *> &headers,
                       const QList<const CompiledBand *> &footers)
{
    const Band &b = *data->band;
    ReportDataset *ds = b.dataSetName.isEmpty() ? nullptr : dataset(b.dataSetName);
    if (ds)
        ds->first();
    const int rows = ds ? ds->rowCount() : b.rowCount;
    if (rows <= 0)
        return;
    QList<AggregatePtr> counted;
    for (const AggregatePtr &agg : m_aggregates) {
        if (agg->bandName.compare(b.name, Qt::CaseInsensitive) == 0)
            counted.append(agg);
    }
    for (const CompiledBand *h : headers) {
        printBand(*h);
        if (h->band->reprintOnNewPage)
            m_reprintHeaders.append(h);
    }
    int line = 0;
    for (int r = 0; r < rows; ++r) {
        if (ds)
            m_rows[ds] = r;
        m_line = line + 1;
        if (data->filter && !data->filter->evaluate(*this).toBool())
            continue;
        m_line = ++line;
        for (const AggregatePtr &agg : counted)
            agg->add(evaluateArgument(*agg, *this));
        printBand(*data);
    }
    m_reprintHeaders.clear();
    for (const CompiledBand *f : footers) {
        printBand(*f);
        resetAggregates(*f);
    }
    if (ds)
        m_rows.erase(ds);
    m_line = 0;
}

void Run::layoutPage(const Page &page, int pageIndex)
{
    m_page = &page;
    m_bands = &m_pages.at(pageIndex);
    m_looseObjects = &m_pageObjects.at(pageIndex);
    m_pageHeader = m_pageFooter = nullptr;
    m_titlePending = true;
    const CompiledBand *summary = nullptr;
    QStringList childNames;
    for (const CompiledBand &b : *m_bands) {
        if (!b.band->child.isEmpty())
            childNames.append(b.band->child.toLower());
    }
    QList<const CompiledBand *> body;
    for (const CompiledBand &b : *m_bands) {
        switch (b.band->type) {
        case BandType::PageHeader: m_pageHeader = &b; break;
        case BandType::PageFooter: m_pageFooter = &b; break;
        case BandType::ReportSummary: summary = &b; break;
        case BandType::ReportTitle: break;
        case BandType::Child:
            if (!childNames.contains(b.band->name.toLower()))
                body.append(&b);
            break;
        default: body.append(&b);
        }
    }
    newPage();
    // Headers belong to the data band after them, footers to the one before.
    QList<const CompiledBand *> headers;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const CompiledBand *b = body.at(i);
        if (b->band->type == BandType::Header) {
            headers.append(b);
        } else if (b->band->isData()) {
            QList<const CompiledBand *> footers;
            while (i + 1 < body.size() && body.at(i + 1)->band->type == BandType::Footer)
                footers.append(body.at(++i));
            printSection(b, headers, footers);
            headers.clear();
        } else {
            for (const CompiledBand *h : headers)
                printBand(*h);
            headers.clear();
            printBand(*b);
        }
    }
    for (const CompiledBand *h : headers)
        printBand(*h);
    if (summary)
        printBand(*summary);
    finishPage();
}

PreparedReport Run::layout(int totalPages)
{
    m_out = PreparedReport();
    m_totalPages = totalPages;
    m_pageNumber = 0;
    for (const AggregatePtr &agg : m_aggregates)
        agg->reset();
    for (qsizetype i = 0; i < m_report.pages.size(); ++i)
        layoutPage(m_report.pages.at(i), int(i));
    return m_out;
}

} // namespace

QString preparationMessage(const QStringList &errors)
{
    return QStringLiteral("Rapor hazırlanamadı:\n") + errors.join(QLatin1Char('\n'));
}

Engine::Engine(const Template &report, QList<ReportDataset *> datasets)
    : m_report(report), m_datasets(std::move(datasets))
{
}

PreparedReport Engine::prepare()
{
    Run run(m_report, m_datasets, m_start);
    const QStringList errors = run.compile();
    if (!errors.isEmpty())
        throw AppError(preparationMessage(errors));
    PreparedReport out = run.layout(0);
    // The page count is known only after one layout; the texts that show it
    // do not change the layout, so a second pass fills them in.
    if (run.usesTotalPages())
        out = run.layout(int(out.pages.size()));
    return out;
}

} // namespace Report
