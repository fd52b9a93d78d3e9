#include "Menuler.h"

#include "AppError.h"
#include "Formats.h"
#include "Program.h"
#include "IniFile.h"
#include "KeyboardState.h"
#include "AdjustmentGridWidget.h"
#include "AdjustmentRows.h"
#include "BalanceSheet.h"
#include "ClosingRun.h"
#include "Coefficient.h"
#include "ExcelExport.h"
#include "GridHandlers.h"
#include "LedgerRowStores.h"
#include "PostingRun.h"
#include "ReportCommands.h"
#include "WorkbenchAdapters.h"
#include "TextFile.h"
#include "WaitCursor.h"
#include "Widgets.h"
#include "Workbench.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("KAYNAK");
const QString kLogFile = QStringLiteral("KORVEN.LOG");

QString now()
{
    return Formats::dateTime(QDateTime::currentDateTime());
}
} // namespace

TMenuler1::TMenuler1(Workbench &workbench, QWidget *parent) : QDialog(parent), m_workbench(workbench)
{
    setObjectName(QStringLiteral("Menuler1"));
    setWindowTitle(QStringLiteral("QAVROSQL Enflasyon Düzeltmesi"));
    resize(1257, 522);
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    dxBarManager1Bar1->setIconSize(QSize(32, 32));
    dxBarManager1Bar1->setMovable(false);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    tabIslem = new QWidget;
    tabIslem->setObjectName(QStringLiteral("cxTabSheet1"));
    new QVBoxLayout(tabIslem);
    tabIslem->layout()->setContentsMargins(2, 2, 2, 2);
    tabSabitler = buildSettingsTab();
    tabLog = new QWidget;
    tabLog->setObjectName(QStringLiteral("cxTabSheet3"));
    Memo1 = new QPlainTextEdit(tabLog);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(QStringLiteral("İŞLEM LOGLARI\n"));
    Memo1->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    auto *logLayout = new QVBoxLayout(tabLog);
    logLayout->setContentsMargins(2, 2, 2, 2);
    logLayout->addWidget(Memo1);
    cxPageControl1->addTab(tabIslem, QStringLiteral("İŞLEM ALANI"));
    cxPageControl1->addTab(tabSabitler, QStringLiteral("SABİTLER"));
    cxPageControl1->addTab(tabLog, QStringLiteral("LOG"));
    cxPageControl1->setCurrentWidget(tabSabitler);

    // Beside the tabs: the single-voucher switch and the undo of a posting run.
    auto *corner = new QWidget;
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 2, 0);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Tek Fiş Oluştur:"));
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setLayoutDirection(Qt::RightToLeft);
    cxCheckBox1->setChecked(true);
    QFont bold = cxCheckBox1->font();
    bold.setBold(true);
    cxCheckBox1->setFont(bold);
    Button1 = new QPushButton(QStringLiteral("[x]"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setFixedSize(28, 20);
    cornerLayout->addWidget(cxCheckBox1);
    cornerLayout->addSpacing(40);
    cornerLayout->addWidget(Button1);
    cxPageControl1->setCornerWidget(corner, Qt::TopRightCorner);

    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setSizeGripEnabled(false);
    const int widths[] = {50, 80, 500};
    for (int i = 0; i < 3; ++i) {
        statusPanels[i] = new QLabel(dxStatusBar1);
        statusPanels[i]->setObjectName(QStringLiteral("dxStatusBar1Panel%1").arg(i));
        statusPanels[i]->setFixedWidth(widths[i]);
        statusPanels[i]->setFrameShape(QFrame::StyledPanel);
        statusPanels[i]->setFrameShadow(QFrame::Sunken);
        dxStatusBar1->addWidget(statusPanels[i]);
    }
    statusPanels[0]->setText(Program::kVersionText);
    keyboardPanel = new KeyboardStatePanel(dxStatusBar1);
    keyboardPanel->setObjectName(QStringLiteral("dxStatusBar1Panel3"));
    dxStatusBar1->addWidget(keyboardPanel);
    dxStatusBar1->addWidget(new QWidget, 1);

    buildCommands();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(dxBarManager1Bar1);
    auto *pages = new QVBoxLayout;
    pages->setContentsMargins(4, 4, 4, 2);
    pages->addWidget(cxPageControl1);
    layout->addLayout(pages, 1);
    layout->addWidget(dxStatusBar1);

    // The adjustment grid on "İŞLEM ALANI".
    dxMemData1 = new RowStore(QStringLiteral("dxMemData1"), this);
    AdjustmentRows::define(*dxMemData1);
    dxMemData1->open();
    m_gridEnvironment = std::make_unique<MenulerGridEnvironment>(*this, m_workbench);
    gridHandlers = new GridHandlers(*dxMemData1, *m_gridEnvironment);
    gridHandlers->install();
    cxGrid1 = new AdjustmentGridWidget(*dxMemData1, *gridHandlers, tabIslem);
    tabIslem->layout()->addWidget(cxGrid1);
    m_ledgerWorkbench = std::make_unique<MenulerLedgerWorkbench>(*this, m_workbench);
    m_coefficientCheck = std::make_unique<CoefficientCheck>(*dxMemData1, *m_gridEnvironment);
    const auto gap = [this](int record) { return m_coefficientCheck->gap(record); };
    cxGrid1->setCoefficientGap(gap);
    connect(CheckBox1, &QCheckBox::toggled, cxGrid1, [this] { cxGrid1->view()->viewport()->update(); });
    m_ledgerGrid = std::make_unique<RowStoreGrid>(*dxMemData1, [this](bool locked) { cxGrid1->setEnabled(!locked); }, gap);

    dxABILANCO1 = new RowStore(QStringLiteral("dxABILANCO1"), this);
    dxPBILANCO = new RowStore(QStringLiteral("dxPBILANCO"), this);
    RowStoreBalanceSheet::define(*dxABILANCO1, BalanceSide::Assets);
    RowStoreBalanceSheet::define(*dxPBILANCO, BalanceSide::Liabilities);
    m_balanceSheet = std::make_unique<RowStoreBalanceSheet>(*dxABILANCO1, *dxPBILANCO);

    dxMemData2 = new RowStore(QStringLiteral("dxMemData2"), this);
    dxMemData2->setFields({{QStringLiteral("SIRKOD"), FieldType::Text, 50},
                           {QStringLiteral("SIRUNVAN"), FieldType::Text, 200},
                           {QStringLiteral("SIRDONEM"), FieldType::Text, 10}});

    m_reportDatasets.push_back(std::make_unique<RowStoreReportDataset>(*dxMemData1, QStringLiteral("frxDBDataset1")));
    m_reportDatasets.push_back(std::make_unique<RowStoreReportDataset>(*dxMemData2, QStringLiteral("frxDBUNVAN"), true));
    m_reportDatasets.push_back(std::make_unique<RowStoreReportDataset>(*dxABILANCO1, QStringLiteral("frxABILANCO")));
    m_reportDatasets.push_back(std::make_unique<RowStoreReportDataset>(*dxPBILANCO, QStringLiteral("frPBILANCO")));

    readSettings();
}

TMenuler1::~TMenuler1()
{
    // The hooks point at the handlers; nothing may run them while the window goes.
    dxMemData1->setHooksEnabled(false);
    delete gridHandlers;
}

QList<ReportDataset *> TMenuler1::reportDatasets() const
{
    QList<ReportDataset *> list;
    for (const auto &d : m_reportDatasets)
        list.append(d.get());
    return list;
}

QWidget *TMenuler1::buildSettingsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTabSheet2"));
    auto edit = [tab](const QString &name, int width = 260) {
        auto *e = new QLineEdit(tab);
        e->setObjectName(name);
        e->setMaximumWidth(width);
        return e;
    };
    Edit3 = edit(QStringLiteral("Edit3"));
    Edit1 = edit(QStringLiteral("Edit1"));
    Edit2 = edit(QStringLiteral("Edit2"), 120);
    Edit4 = edit(QStringLiteral("Edit4"), 120);
    Edit15 = edit(QStringLiteral("Edit15"), 70);
    Edit16 = edit(QStringLiteral("Edit16"), 70);
    QLineEdit **codes[] = {&Edit5, &Edit6, &Edit7, &Edit8, &Edit9, &Edit10, &Edit11, &Edit12, &Edit13, &Edit14};
    for (int i = 0; i < 10; ++i) {
        *codes[i] = edit(QStringLiteral("Edit%1").arg(5 + i), 52);
        (*codes[i])->setAlignment(Qt::AlignCenter);
    }
    cxComboBox1 = new QComboBox(tab);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->addItems({QStringLiteral("1-ÖZET BİLANÇO"), QStringLiteral("2-DETAY BİLANÇO")});
    // The user may type a kind of his own; only its first character counts, and
    // what he types is kept as typed, neither completed nor added to the list.
    cxComboBox1->setEditable(true);
    cxComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxComboBox1->setCompleter(nullptr);
    cxComboBox1->setCurrentIndex(1);
    cxComboBox1->setMinimumWidth(200);
    cxComboBox1->setMaximumWidth(260);
    CheckBox1 = new QCheckBox(QStringLiteral("Bilanço Tarih Yıl Üfe:"), tab);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("Muhasebeci Adı Soyadı :"), Edit3);
    form->addRow(QStringLiteral("Fiş Açıklaması:"), Edit1);
    form->addRow(QStringLiteral("Özel Kod:"), Edit2);
    form->addRow(QStringLiteral("Enf.Düz.Hesap Kodu:"), Edit4);
    auto *closing = new QHBoxLayout;
    closing->addWidget(Edit15);
    closing->addWidget(Edit16);
    closing->addStretch(1);
    form->addRow(QStringLiteral("Kapatma Hesabı B/A:"), closing);
    auto *avg = new QHBoxLayout;
    avg->setSpacing(4);
    for (int i = 0; i < 10; ++i)
        avg->addWidget(*codes[i]);
    avg->addStretch(1);
    form->addRow(QStringLiteral("Basit Orlama Kullanılan Kodlar:"), avg);
    form->addRow(QStringLiteral("Bilanço Türü:"), cxComboBox1);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(CheckBox1);
    checkRow->addStretch(1);
    form->addRow(QString(), checkRow);

    auto *box = new QVBoxLayout(tab);
    box->setContentsMargins(24, 18, 24, 18);
    box->addLayout(form);
    box->addStretch(1);
    return tab;
}

void TMenuler1::runCommand(void (TMenuler1::*handler)())
{
    // Every command first takes in a value still in a cell editor, as leaving the
    // row would; the updater launch ends the program without a store, so it does not.
    ErrorBox::guard([this, handler] {
        if (handler == &TMenuler1::dxBarLargeButton2Click || cxGrid1->commitEdit())
            (this->*handler)();
    }, this);
}

void TMenuler1::buildCommands()
{
    auto guarded = [this](void (TMenuler1::*handler)()) { return [this, handler] { runCommand(handler); }; };
    auto barButton = [&](const QString &name, const QString &caption, const QString &icon, void (TMenuler1::*handler)()) {
        QAction *a = dxBarManager1Bar1->addAction(Widgets::commandIcon(icon), caption);
        a->setObjectName(name);
        a->setToolTip(caption);
        connect(a, &QAction::triggered, this, guarded(handler));
        return a;
    };
    actPost = barButton(QStringLiteral("dxBarLargeButton3"), QStringLiteral("Fiş Oluştur"), QStringLiteral("post"),
                        &TMenuler1::dxBarLargeButton3Click);
    actClose = barButton(QStringLiteral("dxBarLargeButton10"), QStringLiteral("Kapatma Hesabı"), QStringLiteral("close"),
                         &TMenuler1::dxBarLargeButton10Click);
    actRefresh = barButton(QStringLiteral("dxBarLargeButton4"), QStringLiteral("   Yenile    "), QStringLiteral("refresh"),
                           &TMenuler1::Yenile);
    dxBarManager1Bar1->addSeparator();
    actUpdate = barButton(QStringLiteral("dxBarLargeButton2"), QStringLiteral("Güncelle"), QStringLiteral("update"),
                          &TMenuler1::dxBarLargeButton2Click);
    actPrintBalance = barButton(QStringLiteral("dxBarLargeButton9"), QStringLiteral("Bilanço Yazdır"),
                                QStringLiteral("balance"), &TMenuler1::dxBarLargeButton9Click);
    actPrint = barButton(QStringLiteral("dxBarLargeButton7"), QStringLiteral("Yazdır"), QStringLiteral("print"),
                         &TMenuler1::dxBarLargeButton7Click);
    actExcel = barButton(QStringLiteral("dxBarLargeButton8"), QStringLiteral("Excel'e Aktar"), QStringLiteral("excel"),
                         &TMenuler1::dxBarLargeButton8Click);
    for (QAction *a : dxBarManager1Bar1->actions())
        if (QWidget *w = dxBarManager1Bar1->widgetForAction(a))
            w->setMinimumWidth(78);

    auto item = [&](QMenu *menu, const QString &name, const QString &caption, const QString &icon,
                    void (TMenuler1::*handler)()) {
        QAction *a = menu->addAction(icon.isEmpty() ? QIcon() : Widgets::commandIcon(icon), caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, guarded(handler));
        return a;
    };
    QMenu *islemler = MainMenu1->addMenu(QStringLiteral("İşlemler"));
    islemler->setObjectName(QStringLiteral("slemler1"));
    item(islemler, QStringLiteral("BasitOrtalama1"), QStringLiteral("Basit Ortalama"), QStringLiteral("update"),
         &TMenuler1::dxBarLargeButton2Click);
    item(islemler, QStringLiteral("FiOluştur1"), QStringLiteral("Fiş Oluştur"), QStringLiteral("post"),
         &TMenuler1::dxBarLargeButton3Click);
    islemler->addSeparator();
    QAction *refresh = item(islemler, QStringLiteral("Yenile1"), QStringLiteral("Yenile"), QStringLiteral("refresh"),
                            &TMenuler1::Yenile);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WindowShortcut);
    addAction(refresh);
    QMenu *ayarlar = MainMenu1->addMenu(QStringLiteral("Ayarlar"));
    ayarlar->setObjectName(QStringLiteral("Ayarlar1"));
    item(ayarlar, QStringLiteral("StkGrupMenu1"), QStringLiteral("Enflasyon Değerleri"), QStringLiteral("index"),
         &TMenuler1::StkGrupMenu1Click);
    ayarlar->addSeparator();
    item(ayarlar, QStringLiteral("BilanoDizayn1"), QStringLiteral("Bilanço Dizayn"), QStringLiteral("design"),
         &TMenuler1::BilanoDizayn1Click);
    item(ayarlar, QStringLiteral("Dizayn1"), QStringLiteral("Form Dizayn"), QStringLiteral("design"),
         &TMenuler1::Dizayn1Click);
    QMenu *yardim = MainMenu1->addMenu(QStringLiteral("Yardım"));
    yardim->setObjectName(QStringLiteral("Yardm1"));
    item(yardim, QStringLiteral("AboutMenu1"), QStringLiteral("Hakkında"), QStringLiteral("about"),
         &TMenuler1::AboutMenu1Click);
    connect(Button1, &QPushButton::clicked, this, guarded(&TMenuler1::Button1Click));
    QAction *exit = MainMenu1->addAction(QStringLiteral("Çıkış"));
    exit->setObjectName(QStringLiteral("k1"));
    connect(exit, &QAction::triggered, this, guarded(&TMenuler1::Kapat));
}

void TMenuler1::addCompanyRow(const QString &code, const QString &title, const QString &period)
{
    if (!dxMemData2->isOpen())
        dxMemData2->open();
    dxMemData2->append();
    dxMemData2->setValue(QStringLiteral("SIRKOD"), code);
    dxMemData2->setValue(QStringLiteral("SIRUNVAN"), title);
    dxMemData2->setValue(QStringLiteral("SIRDONEM"), period);
    dxMemData2->post();
}

QStringList TMenuler1::simpleAverageCodes() const
{
    return {Edit5->text(), Edit6->text(), Edit7->text(),  Edit8->text(),  Edit9->text(),
            Edit10->text(), Edit11->text(), Edit12->text(), Edit13->text(), Edit14->text()};
}

void TMenuler1::setStatusPanel(int panel, const QString &text)
{
    if (panel >= 0 && panel < 3)
        statusPanels[panel]->setText(text);
}

QString TMenuler1::statusPanel(int panel) const
{
    return panel >= 0 && panel < 3 ? statusPanels[panel]->text() : QString();
}

void TMenuler1::addLogLine(const QString &line)
{
    if (Memo1->document()->isEmpty())
        Memo1->setPlainText(line);
    else
        Memo1->appendPlainText(line);
}

void TMenuler1::readSettings()
{
    const IniFile ini(Program::settingsPath());
    Edit1->setText(ini.readString(kSection, QStringLiteral("ACIKLAMA"), QStringLiteral("Enf. Düzeltme Fişi")));
    Edit2->setText(ini.readString(kSection, QStringLiteral("OZELKOD"), QStringLiteral("EDF")));
    Edit3->setText(ini.readString(kSection, QStringLiteral("HAZIRLAYAN"), QStringLiteral("SMMM")));
    Edit4->setText(ini.readString(kSection, QStringLiteral("EHESKOD"), QStringLiteral("698")));
    CheckBox1->setChecked(ini.readBool(kSection, QStringLiteral("YILTUFE"), false));
    QLineEdit *codes[] = {Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14};
    const QStringList defaults = Coefficient::defaultSimpleAverageCodes();
    for (int i = 0; i < 10; ++i)
        codes[i]->setText(ini.readString(kSection, QStringLiteral("HESKOD%1").arg(i + 1), defaults.at(i)));
    Edit15->setText(ini.readString(kSection, QStringLiteral("HESKOD11"), QStringLiteral("580")));
    Edit16->setText(ini.readString(kSection, QStringLiteral("HESKOD12"), QStringLiteral("570")));
}

void TMenuler1::writeSettings()
{
    const IniFile ini(Program::settingsPath());
    ini.writeString(kSection, QStringLiteral("ACIKLAMA"), Edit1->text());
    ini.writeString(kSection, QStringLiteral("OZELKOD"), Edit2->text());
    ini.writeString(kSection, QStringLiteral("HAZIRLAYAN"), Edit3->text());
    ini.writeString(kSection, QStringLiteral("EHESKOD"), Edit4->text());
    const QStringList codes = simpleAverageCodes();
    for (int i = 0; i < 10; ++i)
        ini.writeString(kSection, QStringLiteral("HESKOD%1").arg(i + 1), codes[i]);
    ini.writeString(kSection, QStringLiteral("HESKOD11"), Edit15->text());
    ini.writeString(kSection, QStringLiteral("HESKOD12"), Edit16->text());
    ini.writeBool(kSection, QStringLiteral("YILTUFE"), CheckBox1->isChecked());
}

void TMenuler1::loadLog()
{
    if (!QFile::exists(kLogFile))
        return;
    QString text = Ansi::decodeFile(TextFile::readAll(kLogFile), &m_logEncoding);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Memo1->setPlainText(text);
}

void TMenuler1::saveLog()
{
    QString text = Memo1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TextFile::writeAll(kLogFile, Ansi::encodeFile(text + QStringLiteral("\r\n"), m_logEncoding));
}

void TMenuler1::indexListing()
{
    m_workbench.listIndexes();
}

void TMenuler1::storeCurrentRow()
{
    m_ledgerGrid->storeCurrent();
}

void TMenuler1::openGridFile()
{
    const QString &gridFile = m_workbench.run().gridFileName;
    if (QFile::exists(gridFile)) {
        gridHandlers->readGridFile(gridFile);
        return;
    }
    dxMemData1->append();
    dxMemData1->post();
}

void TMenuler1::FormShow()
{
    const bool opened = ErrorBox::guard([this] {
        loadLog();
        addLogLine(QStringLiteral("Açılış:") + now());
        m_workbench.run().gridFileName = m_workbench.gridFileName();
        openGridFile();
    }, this);
    if (!opened)
        return;
    // What a run cut short left beside the grid file is settled before anything
    // else; the window opens whether or not that succeeded.
    ErrorBox::guard([this] {
        PostingRun(m_workbench.connection(), *m_ledgerGrid, *m_ledgerWorkbench, m_workbench.run().ledger).reconcile();
        ClosingRun(m_workbench.connection(), *m_ledgerGrid, *m_ledgerWorkbench, m_workbench.run().ledger).reconcile();
    }, this);
    try {
        indexListing();
        refreshCoefficientCheck();
    } catch (...) {
        // Only a head start: the grid's lookups query the table themselves, the
        // index editor lists again (and offers the rebuild), and every run
        // refreshes the check first and reports what fails.
    }
    addLogLine(QStringLiteral("ENF. Değerleri Güncellendi..."));
}

bool TMenuler1::FormClose()
{
    // A refused cell value keeps the window open on its editor; its message was shown.
    if (!cxGrid1->commitEdit())
        return false;
    return ErrorBox::guard([this] {
        storeCurrentRow();
        addLogLine(QStringLiteral("Çıkış:") + now());
        saveLog();
        writeSettings();
    }, this);
}

void TMenuler1::Kapat()
{
    if (!Program::ask(QStringLiteral("Çıkmak İstediğinize Emin misiniz?"), QStringLiteral("Dikkat"),
                      Program::Icon::Question, this))
        return;
    storeCurrentRow();
    writeSettings();
    addLogLine(QStringLiteral("Çıkış:") + now());
    saveLog();
    m_leaving = true;
    Program::terminate();
}

void TMenuler1::dxBarLargeButton2Click()
{
    Program::startProgram(QStringLiteral("QUPLIN.exe"));
    m_leaving = true;
    Program::terminate();
}

void TMenuler1::StkGrupMenu1Click()
{
    {
        WaitCursor wait;
        try {
            indexListing();
        } catch (const AppError &) {
            // No table, or one that cannot be read: offered to be built anew.
            m_workbench.rebuildIndexes();
        }
    }
    m_workbench.editIndexes();
    refreshCoefficientCheck();
}

void TMenuler1::refreshCoefficientCheck()
{
    m_coefficientCheck->refresh();
    cxGrid1->view()->viewport()->update();
}

void TMenuler1::AboutMenu1Click()
{
    Program::inform(Program::kTitle, this);
}

void TMenuler1::Yenile()
{
    if (AdjustmentRows::anyFilled(*dxMemData1)
        && !Program::ask(QStringLiteral("Tablodaki Tüm Satırlar Silinecek. Yenilemek İstediğinize Emin misiniz?"),
                         QStringLiteral("Dikkat"), Program::Icon::Question, this))
        return;
    gridHandlers->Yenile();
}

void TMenuler1::dxBarLargeButton3Click()
{
    refreshCoefficientCheck();
    PostingRun(m_workbench.connection(), *m_ledgerGrid, *m_ledgerWorkbench, m_workbench.run().ledger).run();
}

void TMenuler1::Button1Click()
{
    if (AdjustmentRows::anyPosted(*dxMemData1)
        && !Program::ask(QStringLiteral("Tüm Satırların Fiş İşaretleri Kaldırılacak, Bu Satırlar Yeniden Fişe Aktarılabilir. "
                                        "Emin misiniz?"),
                         QStringLiteral("Dikkat"), Program::Icon::Question, this))
        return;
    PostingRun(m_workbench.connection(), *m_ledgerGrid, *m_ledgerWorkbench, m_workbench.run().ledger).clearPosted();
}

void TMenuler1::dxBarLargeButton10Click()
{
    refreshCoefficientCheck();
    ClosingRun(m_workbench.connection(), *m_ledgerGrid, *m_ledgerWorkbench, m_workbench.run().ledger).run();
}

void TMenuler1::dxBarLargeButton9Click()
{
    Report::ReportCommands::printBalanceSheet(
        [this] { BalanceSheetBuilder(m_workbench.connection(), *m_ledgerWorkbench, *m_balanceSheet).CarDonem(); },
        QStringLiteral("BILANCO.fr3"), reportDatasets(), this);
}

void TMenuler1::dxBarLargeButton7Click()
{
    Report::ReportCommands::print(QStringLiteral("FISFORM.fr3"), reportDatasets(), this);
}

void TMenuler1::Dizayn1Click()
{
    Report::ReportCommands::design(QStringLiteral("FISFORM.fr3"), reportDatasets(), this);
}

void TMenuler1::BilanoDizayn1Click()
{
    Report::ReportCommands::design(QStringLiteral("BILANCO.fr3"), reportDatasets(), this);
}

void TMenuler1::dxBarLargeButton8Click()
{
    ExcelExport::SystemDesktop desktop;
    ExcelExport::exportGrid(*cxGrid1->view(), desktop, this);
}

void TMenuler1::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !m_placed) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        m_placed = true;
    }
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_leaving = false;
        FormShow();
    }
}

void TMenuler1::closeEvent(QCloseEvent *event)
{
    if (m_leaving || FormClose())
        event->accept();
    else
        event->ignore();
}

void TMenuler1::reject()
{
    // Escape closes the window like its close box, with the same steps.
    close();
}
