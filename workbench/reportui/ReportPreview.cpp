#include "ReportPreview.h"

#include "AppError.h"
#include "Icons.h"
#include "ReportExport.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Report {

// All pages one under another, at a zoom factor.
class PageView : public QWidget
{
public:
    explicit PageView(const PreparedReport &report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        relayout();
    }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom)
    {
        m_zoom = std::clamp(zoom, 0.1, 8.0);
        relayout();
        update();
    }
    int pageTop(int page) const { return m_tops.value(page); }
    int pageAt(int y) const
    {
        int page = 0;
        for (int i = 0; i < m_tops.size(); ++i) {
            if (m_tops.at(i) <= y + Gap)
                page = i;
        }
        return page;
    }
    double widestPage() const
    {
        double w = 0;
        for (const PreparedPage &p : m_report.pages)
            w = std::max(w, p.widthPx());
        return w;
    }
    double tallestPage() const
    {
        double h = 0;
        for (const PreparedPage &p : m_report.pages)
            h = std::max(h, p.heightPx());
        return h;
    }

    static constexpr int Gap = 12;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        for (int i = 0; i < m_report.pages.size(); ++i) {
            const PreparedPage &page = m_report.pages.at(i);
            const QRect r = pageRect(i);
            if (!r.intersects(event->rect()))
                continue;
            p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.fillRect(r, Qt::white);
            p.save();
            p.translate(r.topLeft());
            p.scale(scale(), scale());
            p.setClipRect(QRectF(0, 0, page.widthPx(), page.heightPx()));
            paintPage(p, page);
            p.restore();
        }
    }

private:
    double scale() const { return m_zoom * logicalDpiX() / 96.0; }
    QRect pageRect(int i) const
    {
        const PreparedPage &page = m_report.pages.at(i);
        const int w = qRound(page.widthPx() * scale());
        const int h = qRound(page.heightPx() * scale());
        return QRect((width() - w) / 2, m_tops.at(i), w, h);
    }
    void relayout()
    {
        m_tops.clear();
        int y = Gap;
        int maxW = 0;
        for (const PreparedPage &page : m_report.pages) {
            m_tops.append(y);
            y += qRound(page.heightPx() * scale()) + Gap;
            maxW = std::max(maxW, qRound(page.widthPx() * scale()));
        }
        if (m_report.pages.isEmpty()) {
            setFixedSize(0, 0); // nothing to show: the bare preview area
            return;
        }
        setFixedSize(maxW + 2 * Gap, y);
    }

    const PreparedReport &m_report;
    double m_zoom = 1.0;
    QList<int> m_tops;
};

namespace {

const double zoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 4.0};

} // namespace

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent) : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("frxPreviewForm"));
    setWindowTitle(QStringLiteral("Önizleme"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 800);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *st = style();

    QAction *printAction = bar->addAction(Icons::themedPrinter(), QStringLiteral("Yazdır"));
    printAction->setObjectName(QStringLiteral("PrintB"));
    printAction->setShortcut(QKeySequence::Print);
    connect(printAction, &QAction::triggered, this, &ReportPreview::print);

    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("ExportB"));
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setIcon(st->standardIcon(QStyle::SP_DriveFDIcon));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    const struct
    {
        const char *text;
        const char *name;
        Format format;
    } exports[] = {{"PDF dosyası...", "frxPDFExport1", Format::Pdf},
                   {"Excel 97-2003 çalışma kitabı (XLS)...", "frxXLSExport1", Format::Xls},
                   {"Excel çalışma kitabı (XLSX)...", "frxXLSXExport1", Format::Xlsx},
                   {"XML Excel tablosu...", "frxXMLExport1", Format::Xml}};
    for (const auto &e : exports) {
        QAction *a = menu->addAction(QString::fromUtf8(e.text));
        a->setObjectName(QLatin1String(e.name));
        const Format f = e.format;
        connect(a, &QAction::triggered, this, [this, f] { exportAs(f); });
    }
    exportButton->setMenu(menu);
    // Without a page there is nothing to print or write.
    printAction->setEnabled(!m_report.pages.isEmpty());
    exportButton->setEnabled(!m_report.pages.isEmpty());
    bar->addWidget(exportButton);
    bar->addSeparator();

    QAction *zoomOut = bar->addAction(QStringLiteral("−"));
    zoomOut->setObjectName(QStringLiteral("ZoomMinusB"));
    zoomOut->setToolTip(QStringLiteral("Uzaklaştır"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { zoomBy(1 / 1.25); });
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomCB"));
    for (double z : zoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    m_zoomBox->addItem(QStringLiteral("Sayfa genişliği"), -1.0);
    m_zoomBox->addItem(QStringLiteral("Tam sayfa"), -2.0);
    // A zoom can also be typed, as a percentage.
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        QString typed = m_zoomBox->currentText();
        typed.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = typed.trimmed().toDouble(&ok);
        if (ok && percent > 0)
            setZoom(percent / 100);
        else
            setZoom(zoom()); // shows the zoom in force again
    });
    bar->addWidget(m_zoomBox);
    QAction *zoomIn = bar->addAction(QStringLiteral("+"));
    zoomIn->setObjectName(QStringLiteral("ZoomPlusB"));
    zoomIn->setToolTip(QStringLiteral("Yakınlaştır"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QAction::triggered, this, [this] { zoomBy(1.25); });
    bar->addSeparator();

    auto addNav = [&](QStyle::StandardPixmap icon, const char *name, const char *tip, auto slot) {
        QAction *a = bar->addAction(st->standardIcon(icon), QString());
        a->setObjectName(QLatin1String(name));
        a->setToolTip(QString::fromUtf8(tip));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addNav(QStyle::SP_MediaSkipBackward, "FirstB", "İlk sayfa", [this] { goToPage(0); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    addNav(QStyle::SP_MediaSeekBackward, "PriorB", "Önceki sayfa", [this] { goToPage(m_page - 1); })
        ->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageE"));
    m_pageBox->setRange(m_report.pages.isEmpty() ? 0 : 1, std::max<int>(1, int(m_report.pages.size())));
    m_pageBox->setEnabled(!m_report.pages.isEmpty());
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            goToPage(v - 1);
    });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(m_report.pages.size()));
    bar->addWidget(m_pageCount);
    addNav(QStyle::SP_MediaSeekForward, "NextB", "Sonraki sayfa", [this] { goToPage(m_page + 1); })
        ->setShortcut(QKeySequence(Qt::Key_PageDown));
    addNav(QStyle::SP_MediaSkipForward, "LastB", "Son sayfa", [this] { goToPage(int(m_report.pages.size()) - 1); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    QAction *close = bar->addAction(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("CancelB"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_report, m_scroll);
    m_scroll->setWidget(m_view);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::scrolled);
    m_scroll->viewport()->installEventFilter(this);

    auto *status = new QStatusBar(this);
    m_status = new QLabel(status);
    status->addWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(status);

    setZoom(1.0);
    updatePageLabel();
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl and the wheel zoom, as in other viewers.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            zoomBy(wheel->angleDelta().y() > 0 ? 1.25 : 1 / 1.25);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Open with the whole page width in view.
    if (!m_fitted) {
        m_fitted = true;
        zoomChosen(m_zoomBox->findData(-1.0));
    }
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::setZoom(double zoom)
{
    m_view->setZoom(zoom);
    const int index = m_zoomBox->findData(m_view->zoom());
    m_zoomBox->setCurrentIndex(index);
    // A zoom between the steps shows as its percentage.
    m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
    goToPage(m_page);
}

void ReportPreview::zoomBy(double factor)
{
    setZoom(zoom() * factor);
}

void ReportPreview::zoomChosen(int index)
{
    const double z = m_zoomBox->itemData(index).toDouble();
    const double dpiScale = m_view->logicalDpiX() / 96.0;
    const QSize area = m_scroll->viewport()->size() - QSize(2 * PageView::Gap, 2 * PageView::Gap);
    if (z == -1.0 && m_view->widestPage() > 0)
        setZoom(area.width() / (m_view->widestPage() * dpiScale));
    else if (z == -2.0 && m_view->tallestPage() > 0)
        setZoom(std::min(area.width() / (m_view->widestPage() * dpiScale),
                         area.height() / (m_view->tallestPage() * dpiScale)));
    else if (z > 0)
        setZoom(z);
}

void ReportPreview::goToPage(int page)
{
    if (m_report.pages.isEmpty())
        return;
    m_page = std::clamp(page, 0, int(m_report.pages.size()) - 1);
    m_scroll->verticalScrollBar()->setValue(m_view->pageTop(m_page) - PageView::Gap);
    updatePageLabel();
}

void ReportPreview::scrolled()
{
    if (m_report.pages.isEmpty())
        return;
    const int page = m_view->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
    if (page != m_page) {
        m_page = page;
        updatePageLabel();
    }
}

void ReportPreview::updatePageLabel()
{
    if (m_report.pages.isEmpty()) {
        m_status->setText(QStringLiteral("Raporda sayfa yok"));
        return;
    }
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_status->setText(QStringLiteral("Sayfa %1 / %2").arg(m_page + 1).arg(m_report.pages.size()));
}

void ReportPreview::printTo(QPrinter &printer) const
{
    if (m_report.pages.isEmpty())
        return;
    int from = 0, to = int(m_report.pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(0, printer.fromPage() - 1);
        to = std::min(to, printer.toPage() - 1);
    }
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(m_report.pages.at(from)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("Yazıcı başlatılamadı."));
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer.setPageLayout(pageLayout(m_report.pages.at(i)));
            printer.newPage();
        }
        painter.save();
        const double s = printer.resolution() / 96.0;
        painter.scale(s, s);
        paintPage(painter, m_report.pages.at(i));
        painter.restore();
    }
    painter.end();
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max<int>(1, int(m_report.pages.size())));
    if (dialog.exec() != QDialog::Accepted)
        return;
    ErrorBox::guard([&] { printTo(printer); }, this);
}

void ReportPreview::exportTo(Format format, const QString &path) const
{
    switch (format) {
    case Format::Pdf: Export::toPdf(m_report, path); break;
    case Format::Xls: Export::toXls(m_report, path); break;
    case Format::Xlsx: Export::toXlsx(m_report, path); break;
    case Format::Xml: Export::toXmlSpreadsheet(m_report, path); break;
    }
}

namespace {

struct FileKind
{
    const char *extension;
    const char *filter;
};

FileKind fileKind(ReportPreview::Format format)
{
    switch (format) {
    case ReportPreview::Format::Pdf: return {"pdf", "PDF dosyası (*.pdf)"};
    case ReportPreview::Format::Xls: return {"xls", "Excel 97-2003 çalışma kitabı (*.xls)"};
    case ReportPreview::Format::Xlsx: return {"xlsx", "Excel çalışma kitabı (*.xlsx)"};
    case ReportPreview::Format::Xml: return {"xml", "XML Excel tablosu (*.xml)"};
    }
    return {"", ""};
}

} // namespace

QString ReportPreview::withExtension(Format format, const QString &path)
{
    const QLatin1String extension(fileKind(format).extension);
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension;
}

void ReportPreview::exportAs(Format format)
{
    // The export filters replace an existing file without asking.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Dışa Aktar"), QString(),
                                                      QString::fromUtf8(fileKind(format).filter), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        exportFile(format, withExtension(format, path));
}

bool ReportPreview::exportFile(Format format, const QString &path)
{
    try {
        WaitCursor wait(WaitCursor::HourGlass);
        exportTo(format, path);
    } catch (...) {
        // The cursor is back before the message shows.
        ErrorBox::show(ErrorBox::messageOf(std::current_exception()), this);
        return false;
    }
    return true;
}

} // namespace Report
