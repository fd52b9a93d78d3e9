#pragma once

#include "PreparedReport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace Report {

class PageView;

// The preview window of a prepared report: pages to scale, zoom, paging,
// printing and export to PDF, XLS, XLSX and XML spreadsheet.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);

    const PreparedReport &report() const { return m_report; }
    int currentPage() const { return m_page; }
    double zoom() const;

    void setZoom(double zoom);
    void goToPage(int page); // 0-based; clamped
    // Prints the pages (or the printer's page range) on a printer that is set up.
    void printTo(QPrinter &printer) const;

    enum class Format { Pdf, Xls, Xlsx, Xml };
    // Writes the report to a file; throws AppError on failure.
    void exportTo(Format format, const QString &path) const;
    // The export command after its file dialog: the wait cursor while it
    // writes, the default one again also when it fails; a failure is shown.
    bool exportFile(Format format, const QString &path);
    // The name the export writes for a typed name: the format's extension is
    // added when the name does not end with it.
    static QString withExtension(Format format, const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void print();
    void exportAs(Format format);
    void zoomBy(double factor);
    void zoomChosen(int index);
    void updatePageLabel();
    void scrolled();

    PreparedReport m_report;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLabel *m_status = nullptr;
    int m_page = 0;
    bool m_fitted = false;
};

} // namespace Report
