#include "ReportDesigner.h"

#include "AppError.h"
#include "DesignCanvas.h"
#include "Fr3File.h"
#include "PreparedReport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Report {

ReportDesigner::ReportDesigner(Template report, QString path, QList<ReportDataset *> datasets, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_path(std::move(path)), m_datasets(std::move(datasets))
{
    setObjectName(QStringLiteral("frxDesignerForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1280, 860);
    m_askFileName = [this] {
        QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Farklı Kaydet"), m_proposedName,
                                                    QStringLiteral("Rapor şablonu (*.fr3)"));
        if (!name.isEmpty() && !name.contains(QLatin1Char('.')))
            name += QStringLiteral(".fr3");
        return name;
    };
    buildUi();
    refreshProperties();
}

Page *ReportDesigner::page()
{
    return m_page < m_report.pages.size() ? &m_report.pages[m_page] : nullptr;
}

Band *ReportDesigner::band(int index)
{
    Page *p = page();
    return p && index >= 0 && index < p->bands.size() ? &p->bands[index] : nullptr;
}

ReportObject *ReportDesigner::selected()
{
    Band *b = band(m_band);
    return b && m_object >= 0 && m_object < b->objects.size() ? &b->objects[m_object] : nullptr;
}

void ReportDesigner::changed()
{
    m_modified = true;
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1*").arg(m_path.isEmpty() ? QStringLiteral("Adsız") : m_path));
    if (m_canvas)
        m_canvas->update();
}

void ReportDesigner::buildUi()
{
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(m_path.isEmpty() ? QStringLiteral("Adsız") : m_path));
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DesignerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("Kaydet"), this, &ReportDesigner::save)->setShortcut(QKeySequence::Save);
    bar->addAction(QStringLiteral("Farklı Kaydet..."), this, &ReportDesigner::saveAs);
    bar->addSeparator();

    auto addMenuButton = [bar](const QString &text, QMenu *menu) {
        auto *b = new QToolButton(bar);
        b->setText(text);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(menu);
        bar->addWidget(b);
    };
    auto *bands = new QMenu(this);
    for (BandType t : {BandType::ReportTitle, BandType::PageHeader, BandType::Header, BandType::MasterData,
                       BandType::Footer, BandType::PageFooter, BandType::ReportSummary, BandType::Child})
        bands->addAction(bandTitle(t), this, [this, t] { addBand(t); });
    addMenuButton(QStringLiteral("Bant Ekle"), bands);
    bar->addAction(QStringLiteral("Metin Ekle"), this, [this] { addMemo(QStringLiteral("Metin")); });
    auto *fields = new QMenu(this);
    for (ReportDataset *ds : m_datasets) {
        QMenu *sub = fields->addMenu(ds->userName());
        for (const QString &f : ds->fieldNames()) {
            const QString text = QStringLiteral("[%1.\"%2\"]").arg(ds->userName(), f);
            sub->addAction(f, this, [this, text] { addMemo(text); });
        }
    }
    addMenuButton(QStringLiteral("Alan Ekle"), fields);
    bar->addAction(QStringLiteral("Çizgi Ekle"), this, &ReportDesigner::addLine);
    bar->addAction(QStringLiteral("Sil"), this, &ReportDesigner::deleteSelection);

    m_pages = new QTabBar(this);
    for (const Page &p : m_report.pages)
        m_pages->addTab(p.name.isEmpty() ? QStringLiteral("Sayfa") : p.name);
    connect(m_pages, &QTabBar::currentChanged, this, [this](int i) {
        m_page = std::max(0, i);
        select(-1);
        m_canvas->relayout();
    });

    auto *scroll = new QScrollArea(this);
    scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new DesignCanvas(this);
    scroll->setWidget(m_canvas);

    auto *props = new QWidget(this);
    props->setObjectName(QStringLiteral("PropertyPanel"));
    auto *propsLayout = new QVBoxLayout(props);
    auto *form = new QFormLayout;
    propsLayout->addLayout(form);
    propsLayout->addStretch(1);
    m_name = new QLabel(props);
    form->addRow(QStringLiteral("Nesne:"), m_name);
    const char *labels[4] = {"Sol:", "Üst:", "Genişlik:", "Yükseklik:"};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = new QDoubleSpinBox(props);
        m_geometry[i]->setRange(i < 2 ? -5000 : 0, 5000);
        m_geometry[i]->setDecimals(2);
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyGeometry);
        form->addRow(QString::fromUtf8(labels[i]), m_geometry[i]);
    }
    m_dataset = new QComboBox(props);
    m_dataset->setObjectName(QStringLiteral("BandDataSet"));
    for (ReportDataset *ds : m_datasets)
        m_dataset->addItem(ds->userName());
    connect(m_dataset, &QComboBox::activated, this, [this](int i) { setSelectedBandDataset(m_dataset->itemText(i)); });
    form->addRow(QStringLiteral("Veri kümesi:"), m_dataset);
    m_objectPanel = new QWidget(props);
    auto *objForm = new QFormLayout(m_objectPanel);
    objForm->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(m_objectPanel);
    m_text->setObjectName(QStringLiteral("MemoText"));
    m_text->setMaximumHeight(90);
    connect(m_text, &QPlainTextEdit::textChanged, this, &ReportDesigner::applyText);
    objForm->addRow(QStringLiteral("Metin:"), m_text);
    auto *fontButton = new QToolButton(m_objectPanel);
    fontButton->setText(QStringLiteral("Yazı Tipi..."));
    connect(fontButton, &QToolButton::clicked, this, &ReportDesigner::chooseFont);
    objForm->addRow(QStringLiteral("Yazı:"), fontButton);
    m_align = new QComboBox(m_objectPanel);
    m_align->addItems({QStringLiteral("Sola"), QStringLiteral("Sağa"), QStringLiteral("Ortaya"), QStringLiteral("İki yana")});
    connect(m_align, &QComboBox::activated, this, [this](int i) { setSelectedAlignment(HAlign(i)); });
    objForm->addRow(QStringLiteral("Hizalama:"), m_align);
    auto *frameRow = new QWidget(m_objectPanel);
    auto *frameLayout = new QHBoxLayout(frameRow);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    const char *sides[4] = {"Sol", "Sağ", "Üst", "Alt"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QString::fromUtf8(sides[i]), frameRow);
        frameLayout->addWidget(m_frame[i]);
        connect(m_frame[i], &QCheckBox::clicked, this, [this] {
            int typ = 0;
            for (int k = 0; k < 4; ++k) {
                if (m_frame[k]->isChecked())
                    typ |= 1 << k;
            }
            setSelectedFrame(typ);
        });
    }
    objForm->addRow(QStringLiteral("Çerçeve:"), frameRow);
    m_formatKind = new QComboBox(m_objectPanel);
    m_formatKind->addItems({QStringLiteral("Metin"), QStringLiteral("Sayı"), QStringLiteral("Tarih/Saat"), QStringLiteral("Mantıksal")});
    m_formatStr = new QLineEdit(m_objectPanel);
    m_formatStr->setPlaceholderText(QStringLiteral("%2.2n, #,##0.00, dd.mm.yyyy"));
    auto applyFormat = [this] {
        setSelectedDisplayFormat({DisplayFormat::Kind(m_formatKind->currentIndex()), m_formatStr->text(), QString()});
    };
    connect(m_formatKind, &QComboBox::activated, this, applyFormat);
    connect(m_formatStr, &QLineEdit::editingFinished, this, applyFormat);
    objForm->addRow(QStringLiteral("Biçim:"), m_formatKind);
    objForm->addRow(QStringLiteral("Biçim dizesi:"), m_formatStr);
    form->addRow(m_objectPanel);
    props->setMinimumWidth(300);

    auto *split = new QSplitter(this);
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(m_pages);
    leftLayout->addWidget(scroll, 1);
    split->addWidget(left);
    split->addWidget(props);
    split->setStretchFactor(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
}

void ReportDesigner::select(int band, int object)
{
    m_band = this->band(band) ? band : -1;
    m_object = m_band >= 0 ? object : -1;
    refreshProperties();
    m_canvas->update();
}

void ReportDesigner::refreshProperties()
{
    m_updating = true;
    const Band *b = band(m_band);
    const ReportObject *o = selected();
    m_name->setText(o ? o->name : b ? b->name : QStringLiteral("-"));
    const double values[4] = {o ? o->left : b ? b->left : 0, o ? o->top : b ? b->top : 0,
                              o ? o->width : b ? b->width : 0, o ? o->height : b ? b->height : 0};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i]->setValue(values[i]);
        m_geometry[i]->setEnabled(b != nullptr);
    }
    m_objectPanel->setEnabled(o != nullptr);
    const bool dataBand = b && !o && b->isData();
    m_dataset->setEnabled(dataBand);
    m_dataset->setCurrentIndex(dataBand ? m_dataset->findText(b->dataSetName) : -1);
    m_text->setPlainText(o ? o->text : QString());
    m_text->setEnabled(o && (o->kind == ObjectKind::Memo || o->kind == ObjectKind::SysMemo));
    m_align->setCurrentIndex(o ? int(o->hAlign) : 0);
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(o && (o->frame.typ & (1 << i)));
    m_formatKind->setCurrentIndex(o ? int(o->displayFormat.kind) : 0);
    m_formatStr->setText(o ? o->displayFormat.formatStr : QString());
    m_updating = false;
}

void ReportDesigner::applyText()
{
    if (m_updating)
        return;
    setSelectedText(m_text->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
}

void ReportDesigner::applyGeometry()
{
    if (m_updating)
        return;
    if (ReportObject *o = selected()) {
        o->left = m_geometry[0]->value();
        o->top = m_geometry[1]->value();
        o->width = m_geometry[2]->value();
        o->height = m_geometry[3]->value();
    } else if (Band *b = band(m_band)) {
        b->top = m_geometry[1]->value();
        b->height = m_geometry[3]->value();
    }
    changed();
}

void ReportDesigner::chooseFont()
{
    ReportObject *o = selected();
    if (!o)
        return;
    QFont f = qtFont(o->font);
    f.setPointSizeF(o->font.pointSize());
    bool ok = false;
    f = QFontDialog::getFont(&ok, f, this, QStringLiteral("Yazı Tipi"));
    if (!ok)
        return;
    TextFont spec = o->font;
    spec.name = f.family();
    spec.height = -qRound(f.pointSizeF() * 96.0 / 72.0);
    spec.style = (f.bold() ? FontBold : 0) | (f.italic() ? FontItalic : 0) | (f.underline() ? FontUnderline : 0)
                 | (f.strikeOut() ? FontStrikeOut : 0);
    setSelectedFont(spec);
}

void ReportDesigner::moveSelection(double dx, double dy)
{
    if (ReportObject *o = selected()) {
        o->left += dx;
        o->top += dy;
    } else if (Band *b = band(m_band)) {
        b->top = std::max(0.0, b->top + dy); // a band's place decides its order
    } else {
        return;
    }
    refreshProperties();
    changed();
}

void ReportDesigner::resizeSelection(double dw, double dh)
{
    if (ReportObject *o = selected()) {
        o->width = o->kind == ObjectKind::Line ? o->width + dw : std::max(2.0, o->width + dw);
        o->height = o->kind == ObjectKind::Line ? o->height + dh : std::max(2.0, o->height + dh);
    } else if (Band *b = band(m_band)) {
        b->height = std::max(1.0, b->height + dh);
    } else {
        return;
    }
    refreshProperties();
    changed();
}

void ReportDesigner::setSelectedText(const QString &text)
{
    if (ReportObject *o = selected()) {
        o->text = text;
        // The text says what the memo shows now.
        o->dataField.clear();
        o->dataSetName.clear();
        changed();
    }
}

void ReportDesigner::setSelectedFont(const TextFont &font)
{
    if (ReportObject *o = selected()) {
        o->font = font;
        o->parentFont = false;
        changed();
    }
}

void ReportDesigner::setSelectedFrame(int typ)
{
    if (ReportObject *o = selected()) {
        o->frame.typ = typ;
        changed();
    }
}

void ReportDesigner::setSelectedAlignment(HAlign align)
{
    if (ReportObject *o = selected()) {
        o->hAlign = align;
        changed();
    }
}

void ReportDesigner::setSelectedDisplayFormat(const DisplayFormat &format)
{
    if (ReportObject *o = selected()) {
        o->displayFormat = format;
        changed();
    }
}

void ReportDesigner::setSelectedBandDataset(const QString &name)
{
    Band *b = band(m_band);
    if (!b || m_object >= 0 || !b->isData())
        return;
    b->dataSetName = name;
    changed();
}

void ReportDesigner::ensurePage()
{
    if (!m_report.pages.isEmpty())
        return;
    // New pages: A4 portrait, 10 mm margins, Arial 13 pixels.
    Page p;
    p.name = QStringLiteral("Page1");
    m_report.pages.append(p);
    m_pages->addTab(p.name);
    m_page = 0;
}

static QString uniqueName(const Template &t, const QString &prefix)
{
    QStringList used;
    for (const Page &p : t.pages) {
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

void ReportDesigner::addBand(BandType type)
{
    ensurePage();
    Page *p = page();
    Band b;
    b.type = type;
    b.name = uniqueName(m_report, bandTag(type).mid(4));
    b.width = p->printableWidthPx();
    b.height = type == BandType::MasterData ? 18.89765 : 37.7953;
    double top = 18.89765;
    for (const Band &other : p->bands)
        top = std::max(top, other.top + other.height + 22);
    b.top = top;
    if (type == BandType::MasterData && !m_datasets.isEmpty())
        b.dataSetName = m_datasets.first()->userName();
    p->bands.append(b);
    select(int(p->bands.size()) - 1);
    m_canvas->relayout();
    changed();
}

void ReportDesigner::addMemo(const QString &text)
{
    if (!band(m_band)) {
        if (!page() || page()->bands.isEmpty())
            return;
        m_band = 0;
    }
    Band *b = band(m_band);
    ReportObject o;
    o.name = uniqueName(m_report, QStringLiteral("Memo"));
    o.left = 8;
    o.top = 0;
    o.width = 120;
    o.height = 18.89765;
    o.text = text;
    o.font = page()->font;
    b->objects.append(o);
    select(m_band, int(b->objects.size()) - 1);
    changed();
}

void ReportDesigner::addLine()
{
    if (!band(m_band)) {
        if (!page() || page()->bands.isEmpty())
            return;
        m_band = 0;
    }
    Band *b = band(m_band);
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.tag = QStringLiteral("TfrxLineView");
    o.name = uniqueName(m_report, QStringLiteral("Line"));
    o.left = 8;
    o.width = 200;
    o.height = 0;
    o.frame.typ = FrameTop;
    b->objects.append(o);
    select(m_band, int(b->objects.size()) - 1);
    changed();
}

void ReportDesigner::deleteSelection()
{
    Band *b = band(m_band);
    if (!b)
        return;
    if (m_object >= 0)
        b->objects.removeAt(m_object);
    else
        page()->bands.removeAt(m_band);
    select(-1);
    m_canvas->relayout();
    changed();
}

bool ReportDesigner::save()
{
    if (m_path.isEmpty())
        return saveAs();
    const bool ok = ErrorBox::guard([this] { Fr3File::save(m_report, m_path); }, this);
    if (ok) {
        m_modified = false;
        setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(m_path));
    }
    return ok;
}

bool ReportDesigner::saveAs()
{
    const QString name = m_askFileName();
    if (name.isEmpty())
        return false;
    m_path = name;
    return save();
}

// Escape, the close box and the application closing its windows all end
// here (a dialog's close event rejects it).
void ReportDesigner::reject()
{
    if (m_modified) {
        const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Değişiklikler kaydedilsin mi?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

} // namespace Report
