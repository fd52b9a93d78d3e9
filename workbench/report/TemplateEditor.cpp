#include "TemplateEditor.h"

#include <algorithm>

namespace Report {

TemplateEditor::TemplateEditor(Template report, QStringList datasets)
    : m_report(std::move(report)), m_datasets(std::move(datasets))
{
}

void TemplateEditor::setCurrentPage(int page)
{
    m_page = std::max(0, page);
    select(-1);
}

const Page *TemplateEditor::page() const
{
    return m_page < m_report.pages.size() ? &m_report.pages.at(m_page) : nullptr;
}

const Band *TemplateEditor::band(int index) const
{
    const Page *p = page();
    return p && index >= 0 && index < p->bands.size() ? &p->bands.at(index) : nullptr;
}

const ReportObject *TemplateEditor::selected() const
{
    const Band *b = band(m_band);
    return b && m_object >= 0 && m_object < b->objects.size() ? &b->objects.at(m_object) : nullptr;
}

Page *TemplateEditor::editedPage()
{
    return page() ? &m_report.pages[m_page] : nullptr;
}

Band *TemplateEditor::editedBand()
{
    return band(m_band) ? &editedPage()->bands[m_band] : nullptr;
}

ReportObject *TemplateEditor::editedObject()
{
    return selected() ? &editedBand()->objects[m_object] : nullptr;
}

void TemplateEditor::select(int band, int object)
{
    m_band = this->band(band) ? band : -1;
    m_object = m_band >= 0 ? object : -1;
}

bool TemplateEditor::moveSelection(double dx, double dy)
{
    if (ReportObject *o = editedObject()) {
        o->left += dx;
        o->top += dy;
    } else if (Band *b = editedBand()) {
        b->top = std::max(0.0, b->top + dy); // a band's place decides its order
    } else {
        return false;
    }
    return true;
}

bool TemplateEditor::resizeSelection(double dw, double dh)
{
    if (ReportObject *o = editedObject()) {
        // A line may point any way; a box keeps a size to grab.
        o->width = o->kind == ObjectKind::Line ? o->width + dw : std::max(2.0, o->width + dw);
        o->height = o->kind == ObjectKind::Line ? o->height + dh : std::max(2.0, o->height + dh);
    } else if (Band *b = editedBand()) {
        b->height = std::max(1.0, b->height + dh);
    } else {
        return false;
    }
    return true;
}

bool TemplateEditor::setSelectedGeometry(const QRectF &geometry)
{
    if (ReportObject *o = editedObject()) {
        o->left = geometry.left();
        o->top = geometry.top();
        o->width = geometry.width();
        o->height = geometry.height();
    } else if (Band *b = editedBand()) {
        b->top = geometry.top();
        b->height = geometry.height();
    } else {
        return false;
    }
    return true;
}

template<typename Edit>
bool TemplateEditor::editSelected(Edit edit)
{
    ReportObject *o = editedObject();
    if (!o)
        return false;
    edit(*o);
    return true;
}

bool TemplateEditor::setSelectedText(const QString &text)
{
    return editSelected([&](ReportObject &o) {
        o.text = text;
        // The text says what the memo shows now.
        o.dataField.clear();
        o.dataSetName.clear();
    });
}

bool TemplateEditor::setSelectedFont(const TextFont &font)
{
    return editSelected([&](ReportObject &o) {
        o.font = font;
        o.parentFont = false;
    });
}

bool TemplateEditor::setSelectedFrame(int typ)
{
    return editSelected([&](ReportObject &o) { o.frame.typ = typ; });
}

bool TemplateEditor::setSelectedAlignment(HAlign align)
{
    return editSelected([&](ReportObject &o) { o.hAlign = align; });
}

bool TemplateEditor::setSelectedDisplayFormat(const DisplayFormat &format)
{
    return editSelected([&](ReportObject &o) { o.displayFormat = format; });
}

bool TemplateEditor::setSelectedBandDataset(const QString &name)
{
    Band *b = editedBand();
    if (!b || m_object >= 0 || !b->isData())
        return false;
    b->dataSetName = name;
    return true;
}

bool TemplateEditor::ensurePage()
{
    if (!m_report.pages.isEmpty())
        return false;
    // New pages: A4 portrait, 10 mm margins, Arial 13 pixels.
    Page p;
    p.name = QStringLiteral("Page1");
    m_report.pages.append(p);
    m_page = 0;
    return true;
}

QString TemplateEditor::uniqueName(const QString &prefix) const
{
    QStringList used;
    for (const Page &p : m_report.pages) {
        for (const Band &b : p.bands) {
            used.append(b.name);
            for (const ReportObject &o : b.objects)
                used.append(o.name);
        }
    }
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!used.contains(name))
            return name;
    }
}

bool TemplateEditor::addBand(BandType type)
{
    ensurePage();
    Page *p = editedPage();
    Band b;
    b.type = type;
    b.name = uniqueName(bandTag(type).mid(4));
    b.width = p->printableWidthPx();
    b.height = type == BandType::MasterData ? DataBandHeight : BandHeight;
    double top = FirstBandTop;
    for (const Band &other : p->bands)
        top = std::max(top, other.top + other.height + BandGap);
    b.top = top;
    if (type == BandType::MasterData && !m_datasets.isEmpty())
        b.dataSetName = m_datasets.first();
    p->bands.append(b);
    select(int(p->bands.size()) - 1);
    return true;
}

Band *TemplateEditor::targetBand()
{
    if (!editedBand()) {
        if (!page() || page()->bands.isEmpty())
            return nullptr;
        m_band = 0;
    }
    return editedBand();
}

bool TemplateEditor::addMemo(const QString &text)
{
    Band *b = targetBand();
    if (!b)
        return false;
    ReportObject o;
    o.name = uniqueName(QStringLiteral("Memo"));
    o.left = 8;
    o.top = 0;
    o.width = 120;
    o.height = MemoHeight;
    o.text = text;
    o.font = page()->font;
    b->objects.append(o);
    select(m_band, int(b->objects.size()) - 1);
    return true;
}

bool TemplateEditor::addLine()
{
    Band *b = targetBand();
    if (!b)
        return false;
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.tag = QStringLiteral("TfrxLineView");
    o.name = uniqueName(QStringLiteral("Line"));
    o.left = 8;
    o.width = 200;
    o.height = 0;
    o.frame.typ = FrameTop;
    b->objects.append(o);
    select(m_band, int(b->objects.size()) - 1);
    return true;
}

bool TemplateEditor::deleteSelection()
{
    Band *b = editedBand();
    if (!b)
        return false;
    if (m_object >= 0)
        b->objects.removeAt(m_object);
    else
        editedPage()->bands.removeAt(m_band);
    select(-1);
    return true;
}

} // namespace Report
