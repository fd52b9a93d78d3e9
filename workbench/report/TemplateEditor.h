#pragma once

#include "ReportTemplate.h"

#include <QRectF>
#include <QStringList>

namespace Report {

// The edits the designer makes to a template, without a window: a selection
// on the current page (a band, or an object in it) and what changes it.
// Sizes are template units (PixelsPerMm to the millimetre). Each edit
// returns false when there was nothing to change.
class TemplateEditor
{
public:
    // What new bands and memos measure.
    static constexpr double DataBandHeight = 5 * PixelsPerMm;
    static constexpr double BandHeight = 10 * PixelsPerMm;
    static constexpr double FirstBandTop = 5 * PixelsPerMm;
    static constexpr double BandGap = 22; // room for the designer's band caption
    static constexpr double MemoHeight = 5 * PixelsPerMm;

    // datasets: the names a new data band may run through; it takes the first.
    explicit TemplateEditor(Template report = Template(), QStringList datasets = QStringList());

    const Template &report() const { return m_report; }

    int currentPage() const { return m_page; }
    // Another page; nothing is selected on it.
    void setCurrentPage(int page);
    const Page *page() const;
    const Band *band(int index) const;

    // Selection: a band, or an object in it (object -1 = the band itself).
    void select(int band, int object = -1);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    const ReportObject *selected() const;

    bool moveSelection(double dx, double dy);
    bool resizeSelection(double dw, double dh);
    // An object takes the whole rectangle; a band only its top and height.
    bool setSelectedGeometry(const QRectF &geometry);
    bool setSelectedText(const QString &text);
    bool setSelectedFont(const TextFont &font);
    bool setSelectedFrame(int typ);
    bool setSelectedAlignment(HAlign align);
    bool setSelectedDisplayFormat(const DisplayFormat &format);
    // The dataset a selected data band runs through.
    bool setSelectedBandDataset(const QString &name);

    // A first page (A4, the template's defaults) when there is none; true
    // when it made one.
    bool ensurePage();
    // Under the lowest band, as wide as the printable page; selected.
    bool addBand(BandType type);
    // In the selected band, else the first; selected.
    bool addMemo(const QString &text);
    bool addLine();
    bool deleteSelection();

private:
    Page *editedPage();
    Band *editedBand();
    ReportObject *editedObject();
    // Runs edit on the selected object; false when none is selected.
    template<typename Edit>
    bool editSelected(Edit edit);
    // The band objects are added to: the selected one, else the first.
    Band *targetBand();
    QString uniqueName(const QString &prefix) const;

    Template m_report;
    QStringList m_datasets;
    int m_page = 0;
    int m_band = -1;
    int m_object = -1;
};

} // namespace Report
