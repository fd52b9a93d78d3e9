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
namespace {

QStringList datasetNames(const QList<ReportDataset *> &datasets)
{
    QStringList names;
    for (const ReportDataset *ds : datasets)
        names.append(ds->userName());
    return names;
}

} // namespace

ReportDesigner::ReportDesigner(Template report, QString path, QList<ReportDataset *> datasets, QWidget *parent)
    : QDialog(parent), m_editor(std::move(report), datasetNames(datasets)), m_path(std::move(path)),
      m_datasets(std::move(datasets))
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
    for (const Page &p : report().pages)
        m_pages->addTab(p.name.isEmpty() ? QStringLiteral("Sayfa") : p.name);
    connect(m_pages, &QTabBar::currentChanged, this, [this](int i) {
        m_editor.setCurrentPage(i);
        refreshProperties();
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
    m_editor.select(band, object);
    refreshProperties();
    m_canvas->update();
}

void ReportDesigner::refreshProperties()
{
    m_updating = true;
    const Band *b = m_editor.band(m_editor.selectedBand());
    const ReportObject *o = m_editor.selected();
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
    if (m_editor.setSelectedGeometry(QRectF(m_geometry[0]->value(), m_geometry[1]->value(), m_geometry[2]->value(),
                                            m_geometry[3]->value())))
        changed();
}

void ReportDesigner::chooseFont()
{
    const ReportObject *o = m_editor.selected();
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
    if (!m_editor.moveSelection(dx, dy))
        return;
    refreshProperties();
    changed();
}

void ReportDesigner::resizeSelection(double dw, double dh)
{
    if (!m_editor.resizeSelection(dw, dh))
        return;
    refreshProperties();
    changed();
}

void ReportDesigner::setSelectedText(const QString &text)
{
    if (m_editor.setSelectedText(text))
        changed();
}

void ReportDesigner::setSelectedFont(const TextFont &font)
{
    if (m_editor.setSelectedFont(font))
        changed();
}

void ReportDesigner::setSelectedFrame(int typ)
{
    if (m_editor.setSelectedFrame(typ))
        changed();
}

void ReportDesigner::setSelectedAlignment(HAlign align)
{
    if (m_editor.setSelectedAlignment(align))
        changed();
}

void ReportDesigner::setSelectedDisplayFormat(const DisplayFormat &format)
{
    if (m_editor.setSelectedDisplayFormat(format))
        changed();
}

void ReportDesigner::setSelectedBandDataset(const QString &name)
{
    if (m_editor.setSelectedBandDataset(name))
        changed();
}

void ReportDesigner::addBand(BandType type)
{
    // The first band makes the first page, and its tab.
    if (m_editor.ensurePage())
        m_pages->addTab(report().pages.at(0).name);
    m_editor.addBand(type);
    refreshProperties();
    m_canvas->relayout();
    changed();
}

void ReportDesigner::addMemo(const QString &text)
{
    if (!m_editor.addMemo(text))
        return;
    refreshProperties();
    changed();
}

void ReportDesigner::addLine()
{
    if (!m_editor.addLine())
        return;
    refreshProperties();
    changed();
}

void ReportDesigner::deleteSelection()
{
    if (!m_editor.deleteSelection())
        return;
    refreshProperties();
    m_canvas->relayout();
    changed();
}

bool ReportDesigner::save()
{
    if (m_path.isEmpty())
        return saveAs();
    const bool ok = ErrorBox::guard([this] { Fr3File::save(report(), m_path); }, this);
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
