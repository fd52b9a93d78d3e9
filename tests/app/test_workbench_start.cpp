#include "AppError.h"
#include "BalanceSheet.h"
#include "EnfDeger.h"
#include "Program.h"
#include "TurkishQt.h"
#include "GridFile.h"
#include "HostFixture.h"
#include "HostSql.h"
#include "IniFile.h"
#include "Login.h"
#include "Menuler.h"
#include "SirketList.h"
#include "TextFile.h"
#include "Workbench.h"
#include "RowStore.h"
#include "ReportDataset.h"
#include "Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QToolBar>
#include <QTimer>
#include <QtTest>

// Login, company picker, workbench opening and closing, index editor: driven
// as a user drives them, on a small embedded host.
class WorkbenchStartTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HostFixture> host;
    std::unique_ptr<Workbench> wb;
    TLogin1 &login() { return wb->loginWindow(); }
    TMenuler1 &menuler() { return wb->workbenchWindow(); }
    TEnfDegerForm1 &indexEditor() { return wb->indexEditor(); }
    TSirketForm &picker() { return wb->companyPicker(); }
    QStringList errors;
    QStringList questions;
    bool answer = true;
    int terminated = 0;
    QStringList started;
    QString oldCwd;

    QString settingsFile() const { return host->workFolder() + QStringLiteral("/KORVEN.INI"); }
    QByteArray settingsBytes() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString logText() const
    {
        QFile f(host->workFolder() + QStringLiteral("/KORVEN.LOG"));
        return f.open(QIODevice::ReadOnly) ? Ansi::decode(f.readAll()) : QString();
    }

    void fillLogin(const QString &company = QStringLiteral("01"), const QString &period = QStringLiteral("2023"))
    {
        login().cxSunucu1->setText(host->server());
        login().cxUser1->setText(QStringLiteral("sa"));
        login().cxPass1->setText(QStringLiteral("gizli-parola"));
        login().cxTextEdit1->setText(QStringLiteral("QAVRO_MASTERV8"));
        login().cxFirma1->setText(company);
        login().cxDonem1->setText(period);
    }

    // Presses OK; when the workbench opens, runs `inside` and closes it.
    bool pressOk(const std::function<void()> &inside = {})
    {
        bool opened = false;
        QTimer::singleShot(0, &menuler(), [&] {
            if (menuler().isVisible()) {
                opened = true;
                if (inside)
                    inside();
                menuler().close();
            }
        });
        login().BitBtn1->click();
        QCoreApplication::processEvents();
        return opened;
    }

    QAction *navigatorAction(const QString &glyph)
    {
        for (QAction *a : indexEditor().findChild<QToolBar *>()->actions())
            if (a->text() == glyph)
                return a;
        return nullptr;
    }

    void createIndexTable()
    {
        QCOMPARE(host->exec(QStringLiteral("QAVRO_MASTERV8"), {HostSql::createIndexTable(HostConnection::Engine::Embedded)}),
                 QStringList());
    }

    int indexRows(const QString &where = QString())
    {
        return host->rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT Id FROM VEXU_ENFDEGER ") + where).size();
    }

    // Runs the job while another writer holds the master database.
    void holdingMaster(const std::function<void()> &job)
    {
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(host->file(QStringLiteral("QAVRO_MASTERV8")));
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
            job();
            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ErrorBox::setSink([this](const QString &m) { errors << m; });
        Program::setAskHook([this](const QString &q) {
            questions << q;
            return answer;
        });
        Program::setInformHook([this](const QString &m) { questions << m; });
        Program::setTerminateHook([this] { ++terminated; });
        Program::setStartProgramHook([this](const QString &p) { started << p; });
        oldCwd = QDir::currentPath();
    }

    void init()
    {
        host = std::make_unique<HostFixture>();
        QDir::setCurrent(host->workFolder());
        Program::setSettingsPathForTesting(settingsFile());
        errors.clear();
        questions.clear();
        started.clear();
        answer = true;
        terminated = 0;
        wb = std::make_unique<Workbench>();
    }

    void cleanup()
    {
        wb.reset();
        QDir::setCurrent(oldCwd);
        host.reset();
    }

    void startShowsTheLoginWithDefaults()
    {
        QCOMPARE(login().windowTitle(), QStringLiteral("KORVEN v.1.14"));
        QCOMPARE(login().cxDonem1->text(), QStringLiteral("2023"));
        QCOMPARE(login().cxFirma1->text(), QString());
        QCOMPARE(login().cxSunucu1->text(), QStringLiteral(".\\QAVRO"));
        QCOMPARE(login().cxUser1->text(), QStringLiteral("sa"));
        QCOMPARE(login().cxPass1->text(), QString());
        QCOMPARE(login().cxTextEdit1->text(), QStringLiteral("QAVRO_MASTERV8"));
        QCOMPARE(menuler().Edit1->text(), QStringLiteral("Enf. Düzeltme Fişi"));
        QCOMPARE(menuler().Edit2->text(), QStringLiteral("EDF"));
        QCOMPARE(menuler().Edit3->text(), QStringLiteral("SMMM"));
        QCOMPARE(menuler().Edit4->text(), QStringLiteral("698"));
        QCOMPARE(menuler().simpleAverageCodes().first(), QStringLiteral("150"));
        QCOMPARE(menuler().simpleAverageCodes().last(), QStringLiteral("159"));
        QCOMPARE(menuler().Edit15->text(), QStringLiteral("580"));
        QCOMPARE(menuler().Edit16->text(), QStringLiteral("570"));
        QVERIFY(!menuler().CheckBox1->isChecked());

        login().show();
        QVERIFY(QTest::qWaitForWindowExposed(&login()));
        const QList<QWidget *> top = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(top.begin(), top.end(), [](QWidget *w) { return w->isVisible(); }), 1);
        QVERIFY(login().cxFirma1->isVisible() && login().cxDonem1->isVisible());
        QVERIFY(!login().cxSunucu1->isVisible() && !login().cxPass1->isVisible() && !login().cxUnvan1->isVisible());
        // OK is the default button and holds the focus.
        QVERIFY(login().BitBtn1->isDefault());
        QCOMPARE(login().focusWidget(), static_cast<QWidget *>(login().BitBtn1));
        QTest::mouseDClick(static_cast<QWidget *>(login().Image1), Qt::LeftButton);
        QVERIFY(login().cxSunucu1->isVisible() && login().cxUser1->isVisible() && login().cxPass1->isVisible()
                && login().cxTextEdit1->isVisible());
        QVERIFY(!login().cxUnvan1->isVisible());
        QTest::mouseDClick(static_cast<QWidget *>(login().Image1), Qt::LeftButton);
        QVERIFY(!login().cxSunucu1->isVisible());
        // The toggle goes by the fields' own state, also while the window is hidden.
        login().hide();
        login().Image1DblClick();
        QVERIFY(!login().cxSunucu1->isHidden() && !login().Panel6->isHidden());
        login().Image1DblClick();
        QVERIFY(login().cxSunucu1->isHidden() && login().Panel6->isHidden());
        login().show();
        // Closing the login window ends the program and writes nothing.
        login().close();
        QCOMPARE(terminated, 1);
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void windowsCarryTheirComponentNames_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("login") << QStringLiteral("Login1")
                               << QStringList{QStringLiteral("Image1"), QStringLiteral("Label1"), QStringLiteral("cxSunucu1"),
                                              QStringLiteral("cxFirma1"), QStringLiteral("cxDonem1"), QStringLiteral("cxUser1"),
                                              QStringLiteral("cxPass1"), QStringLiteral("cxTextEdit1"), QStringLiteral("cxUnvan1"),
                                              QStringLiteral("Panel1"), QStringLiteral("Panel6"), QStringLiteral("BitBtn1"),
                                              QStringLiteral("BitBtn2"), QStringLiteral("BitBtn3"), QStringLiteral("Timer1")};
        QTest::newRow("workbench") << QStringLiteral("Menuler1")
                                   << QStringList{QStringLiteral("MainMenu1"), QStringLiteral("dxBarManager1Bar1"),
                                                  QStringLiteral("cxPageControl1"), QStringLiteral("cxGrid1"),
                                                  QStringLiteral("cxCheckBox1"), QStringLiteral("Button1"),
                                                  QStringLiteral("dxStatusBar1"), QStringLiteral("Edit1"), QStringLiteral("Edit16"),
                                                  QStringLiteral("CheckBox1"), QStringLiteral("cxComboBox1"), QStringLiteral("Memo1"),
                                                  QStringLiteral("dxMemData1"), QStringLiteral("dxMemData2"),
                                                  QStringLiteral("dxABILANCO1"), QStringLiteral("dxPBILANCO"),
                                                  QStringLiteral("dxBarLargeButton3"), QStringLiteral("dxBarLargeButton10"),
                                                  QStringLiteral("dxBarLargeButton4"), QStringLiteral("dxBarLargeButton2"),
                                                  QStringLiteral("dxBarLargeButton9"), QStringLiteral("dxBarLargeButton7"),
                                                  QStringLiteral("dxBarLargeButton8"), QStringLiteral("StkGrupMenu1"),
                                                  QStringLiteral("BilanoDizayn1"), QStringLiteral("Dizayn1"), QStringLiteral("AboutMenu1")};
        QTest::newRow("index editor") << QStringLiteral("EnfDegerForm1")
                                      << QStringList{QStringLiteral("qENFDEGER"), QStringLiteral("dsENFDEGER"),
                                                     QStringLiteral("Button1"), QStringLiteral("Label1"), QStringLiteral("cxGrid1")};
        QTest::newRow("company picker") << QStringLiteral("SirketForm")
                                        << QStringList{QStringLiteral("cxTextEdit1"), QStringLiteral("Button1"),
                                                       QStringLiteral("DBGrid1"), QStringLiteral("qSirketList")};
        QTest::newRow("account list") << QStringLiteral("MUHHESList") << QStringList{QStringLiteral("dxBarKOD"), QStringLiteral("dxBarADI")};
        QTest::newRow("account card") << QStringLiteral("HesapKartForm") << QStringList{QStringLiteral("cxTextEdit1"), QStringLiteral("cxTextEdit2")};
    }
    void windowsCarryTheirComponentNames()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, names);
        QObject *w = window == QLatin1String("Login1") ? static_cast<QObject *>(&login()) : login().findChild<QObject *>(window);
        QVERIFY2(w, qPrintable(window));
        QCOMPARE(w->objectName(), window);
        for (const QString &name : names)
            QVERIFY2(w->findChild<QObject *>(name), qPrintable(window + QLatin1Char('.') + name));
    }

    void firstLoginCreatesTheIndexTableAndOpensTheWorkbench()
    {
        fillLogin();
        QStringList memo;
        QVERIFY(pressOk([&] { memo = menuler().Memo1->toPlainText().split(QLatin1Char('\n')); }));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(indexRows(), 4);
        QCOMPARE(menuler().windowTitle(), QStringLiteral("QAVROSQL Enflasyon Düzeltmesi Firma Kodu: 01_2023"));
        QCOMPARE(menuler().dxMemData2->recordCount(), 1);
        QCOMPARE(menuler().dxMemData2->text(QStringLiteral("SIRKOD")), QStringLiteral("01"));
        QCOMPARE(memo.size(), 4);
        QCOMPARE(memo[0], QStringLiteral("İŞLEM LOGLARI"));
        QCOMPARE(memo[1], QString());
        QVERIFY(memo[2].startsWith(QStringLiteral("Açılış:")));
        QCOMPARE(memo[3], QStringLiteral("ENF. Değerleri Güncellendi..."));
        // The index listing ran, newest first, while the company database was current.
        QCOMPARE(indexEditor().qENFDEGER->value(QStringLiteral("YIL")).toInt(), 2023);
        QCOMPARE(wb->connection().currentDatabase(), QStringLiteral("QAVRO_01_2023"));

        // The close wrote the log and the settings.
        const QStringList log = logText().split(QStringLiteral("\r\n"));
        QCOMPARE(log.size(), 6); // five lines and the final line end
        QVERIFY(log[4].startsWith(QStringLiteral("Çıkış:")));
        const IniFile ini(settingsFile());
        QCOMPARE(ini.readString(QStringLiteral("kaynak"), QStringLiteral("Sunucu"), QString()), host->server());
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QString()), QStringLiteral("01"));
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("HESKOD10"), QString()), QStringLiteral("159"));
        QVERIFY(settingsBytes().contains("LastLogin ="));
        QVERIFY(!settingsBytes().contains("gizli-parola"));
    }

    void secondLoginAddsNoMonthTwiceAndASecondSuffix()
    {
        fillLogin();
        QVERIFY(pressOk());
        login().cxDonem1->setText(QStringLiteral("2024"));
        QVERIFY(pressOk());
        QVERIFY(errors.isEmpty());
        QCOMPARE(indexRows(), 4);
        QCOMPARE(menuler().windowTitle(),
                 QStringLiteral("QAVROSQL Enflasyon Düzeltmesi Firma Kodu: 01_2023 Firma Kodu: 01_2024"));
        QCOMPARE(menuler().dxMemData2->recordCount(), 2);
        QCOMPARE(menuler().dxMemData2->currentIndex(), 1);
        QCOMPARE(menuler().dxMemData2->text(QStringLiteral("SIRDONEM")), QStringLiteral("2024"));
        // Templates read the company rows with their record numbers.
        ReportDataset *unvan = menuler().reportDatasets().at(1);
        QCOMPARE(unvan->userName(), QStringLiteral("frxDBUNVAN"));
        QCOMPARE(unvan->fieldNames(), (QStringList{QStringLiteral("SIRKOD"), QStringLiteral("SIRUNVAN"),
                                                   QStringLiteral("SIRDONEM"), QStringLiteral("RecId")}));
        QCOMPARE(unvan->currentRow(), 1);
        QCOMPARE(unvan->value(1, unvan->fieldIndex(QStringLiteral("RecId"))).toInt(), 2);
        QCOMPARE(unvan->fieldType(3), ReportDataset::FieldType::Integer);
    }

    void loginFailures_data()
    {
        // A script that fails on its second line, after a row went in.
        const QString failing = QStringLiteral("INSERT INTO VEXU_ENFDEGER (YIL, AY, DEGER) VALUES (2023, 1, 1);\r\n"
                                               "INSERT INTO VEXU_ENFDEGER_ESKI (YIL) VALUES (2023);\r\n");
        const QString invalid = QStringLiteral("Invalid object name 'VEXU_ENFDEGER_ESKI'.");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("script"); // null: no script file
        QTest::addColumn<bool>("tableFirst");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows"); // index rows afterwards, -1: no table
        const QString good = HostFixture::defaultScript();
        QTest::newRow("no company database") << QStringLiteral("09") << good << false
                                             << QStringLiteral("Database 'QAVRO_09_2023' does not exist. Make sure that the name is entered correctly.") << 4;
        QTest::newRow("empty company") << QString() << good << false
                                       << QStringLiteral("Database 'QAVRO__2023' does not exist. Make sure that the name is entered correctly.") << 4;
        // With the table there, the script's own error is shown, not the create's.
        QTest::newRow("script missing, table there") << QStringLiteral("01") << QString() << true
                                                     << QStringLiteral("Cannot open file") << 0;
        QTest::newRow("script missing, no table") << QStringLiteral("01") << QString() << false
                                                  << QStringLiteral("Cannot open file") << 0;
        QTest::newRow("script fails, table there") << QStringLiteral("01") << failing << true << invalid << 0;
        QTest::newRow("script fails, no table") << QStringLiteral("01") << failing << false << invalid << 0;
        QTest::newRow("company leads out of the folder") << QStringLiteral("../01") << good << false
                                                         << QStringLiteral("Firma kodu veya dönem geçersiz") << 4;
    }
    void loginFailures()
    {
        QFETCH(QString, company);
        QFETCH(QString, script);
        QFETCH(bool, tableFirst);
        QFETCH(QString, message);
        QFETCH(int, rows);
        if (tableFirst)
            createIndexTable();
        if (script.isNull())
            host->removeScript();
        else
            host->writeScript(script);
        fillLogin(company);
        QVERIFY(!pressOk());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));
        QCOMPARE(menuler().windowTitle(), QStringLiteral("QAVROSQL Enflasyon Düzeltmesi"));
        QCOMPARE(menuler().dxMemData2->recordCount(), 0);
        QCOMPARE(wb->connection().currentDatabase(), QStringLiteral("QAVRO_MASTERV8"));
        QCOMPARE(indexRows(), rows);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Another writer holds the master database past the busy wait while the
    // table is there: the user reads about the wait, not about the table.
    void lockedMasterSaysSo()
    {
        createIndexTable();
        fillLogin();
        bool opened = true;
        holdingMaster([&] { opened = pressOk(); });
        QVERIFY(!opened);
        QCOMPARE(errors, QStringList{HostConnection::busyMessage()});
        QCOMPARE(indexRows(), 0);
    }

    void failedConnectWritesNothing()
    {
        fillLogin();
        login().cxTextEdit1->setText(QStringLiteral("NO_MASTER"));
        QVERIFY(!pressOk());
        QCOMPARE(errors, QStringList{QStringLiteral("Cannot open database \"NO_MASTER\" requested by the login. The login failed.")});
        QVERIFY(!QFile::exists(settingsFile()));
        QVERIFY(!login().Timer1->isActive());
    }

    void storedPasswordComesBackAndForeignOneIsEmpty()
    {
        fillLogin();
        QVERIFY(pressOk());
        wb.reset();
        wb = std::make_unique<Workbench>();
        QCOMPARE(login().cxPass1->text(), QStringLiteral("gizli-parola"));
        IniFile(settingsFile()).writeString(QStringLiteral("KAYNAK"), QStringLiteral("Parola"), QStringLiteral("KP1:c29tZXRoaW5nIGVsc2UgZW50aXJlbHkgLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4="));
        wb.reset();
        wb = std::make_unique<Workbench>();
        QCOMPARE(login().cxPass1->text(), QString());
    }

    // A home folder where the password key cannot be made: the connect goes
    // on, the user is told, and no password is kept.
    void passwordKeyThatCannotBeMadeIsNotFatal()
    {
        QTemporaryDir home;
        QFile blocker(home.filePath(QStringLiteral(".qttest")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the configuration folder should be
        blocker.close();
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        fillLogin();
        const bool opened = pressOk();
        qputenv("HOME", oldHome);
        QVERIFY2(opened, qPrintable((errors + questions).join(QLatin1Char('|'))));
        QCOMPARE(errors, QStringList());
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().startsWith(QStringLiteral("Parola kaydedilemedi")) && questions.first().contains(QStringLiteral("user.key")),
                 qPrintable(questions.first()));
        const IniFile ini(settingsFile());
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Parola"), QStringLiteral("-")), QString());
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QString()), QStringLiteral("01"));
    }

    // While one workbench has a company and period open, a second one on them is
    // refused, from another program as from this one; another period opens.
    void secondWorkbenchOnOneGridIsRefused_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("another process") << true;
        QTest::newRow("this process") << false;
    }

    void secondWorkbenchOnOneGridIsRefused()
    {
        QFETCH(bool, otherProcess);
        const QString grid = QStringLiteral("01_2023.vexu");
        QProcess holder;
        std::optional<GridFile::Lock> here;
        if (otherProcess) {
            // The shell becomes the sleeper, so the lock goes with the process.
            holder.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                QStringLiteral("exec 9>\"$0\" && flock -n 9 && echo held && exec sleep 60"),
                                                GridFile::Lock::lockPath(grid)});
            QVERIFY(holder.waitForReadyRead(10000));
            QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
        } else {
            here.emplace(grid, QStringLiteral("01"), QStringLiteral("2023"));
        }
        fillLogin();
        QVERIFY(!pressOk());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Firma 01, dönem 2023 başka bir KORVEN'de açık.")),
                 qPrintable(errors.first()));
        errors.clear();

        fillLogin(QStringLiteral("01"), QStringLiteral("2024"));
        QVERIFY(pressOk());

        holder.kill();
        holder.waitForFinished();
        here.reset();
        fillLogin();
        QVERIFY(pressOk());
        QCOMPARE(errors, QStringList());
    }

    void startRemovesWhatAKilledWriteLeft()
    {
        wb.reset();
        const QStringList left{settingsFile() + QStringLiteral(".Ab12Cd"), QStringLiteral("KORVEN.LOG.x9Y8z7"),
                               QStringLiteral("01_2023.vexu.Qw3Er5"), QStringLiteral("FISDATA.vexu.aaBB11"),
                               QStringLiteral("01_2023.vexu.kapatma.tmp")};
        const QStringList mine{QStringLiteral("01_2023.vexu.bak"), QStringLiteral("notes.txt.Ab12Cd"), QStringLiteral("KORVEN.LOG.backup"),
                               QStringLiteral("01_2023.vexu.kapatma"), QStringLiteral("01_2023.vexu.fis")};
        TextFile::writeAll(QStringLiteral("01_2023.vexu"), "HESKOD\r\n");
        TextFile::writeAll(QStringLiteral("FISDATA.vexu"), "HESKOD\r\n");
        // What another KORVEN started beside this one is writing at this moment.
        const QStringList running{settingsFile() + QStringLiteral(".Rt5Yu7"), QStringLiteral("01_2023.vexu.Pq1Wx2"),
                                  QStringLiteral("FISDATA.vexu.kapatma.tmp")};
        for (const QString &name : left + mine + running) {
            TextFile::writeAll(name, "x");
            if (left.contains(name)) {
                QFile f(name);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-TextFile::kAbandonedAfterSeconds - 1),
                                      QFileDevice::FileModificationTime));
            }
        }
        wb = std::make_unique<Workbench>();
        for (const QString &name : left)
            QVERIFY2(!QFile::exists(name), qPrintable(name));
        for (const QString &name : mine + running)
            QVERIFY2(QFile::exists(name), qPrintable(name));
    }

    // Opening on a grid file with a bad value: the rows before it are shown,
    // the file is kept whole, and closing does not replace it when the user said No.
    void partlyReadGridFileSurvivesTheSession()
    {
        const QByteArray original = "HESKOD\tTUTAR\r\n100\t1,50\r\n101\t2.50\r\n";
        TextFile::writeAll(QStringLiteral("01_2023.vexu"), original);
        fillLogin();
        answer = false;
        QVERIFY(pressOk([&] {
            QCOMPARE(menuler().dxMemData1->recordCount(), 1);
            QCOMPARE(menuler().Memo1->toPlainText().count(QStringLiteral("ENF. Değerleri Güncellendi...")), 1);
        }));
        QCOMPARE(errors, QStringList());
        QVERIFY(questions.first().contains(QStringLiteral("ilk sorunlu satır: 3")));
        QCOMPARE(TextFile::readAll(QStringLiteral("01_2023.vexu")), original);
        QCOMPARE(TextFile::readAll(QStringLiteral("01_2023.vexu.bak")), original);
        QVERIFY(TextFile::readAll(QStringLiteral("FISDATA.vexu")).contains("100\t\t\t1,50"));
    }

    void pickerSearchAndChoice()
    {
        QCOMPARE(host->exec(QStringLiteral("QAVRO_MASTERV8"),
                            {QStringLiteral("INSERT INTO SIRKET (SIRKOD, SIRDONEM, SIRKISAADI, SIRUZUNADI1) "
                                            "VALUES ('03', 2023, 'KARADENİZ YAPI', 'Karadeniz Yapı A.Ş.')")}),
                 QStringList());
        fillLogin();
        login().BitBtn2->setEnabled(true);
        QTimer::singleShot(0, &picker(), [this] {
            QCOMPARE(picker().qSirketList->recordCount(), 5);
            auto search = [this](const QString &text) {
                picker().cxTextEdit1->setText(text);
                picker().cxTextEdit1KeyUp();
                return picker().qSirketList->recordCount();
            };
            QCOMPARE(search(QStringLiteral("202")), 5);  // year digits
            QCOMPARE(search(QStringLiteral("2024")), 3);
            QCOMPARE(search(QStringLiteral("O'")), 1);    // a quote is just a character
            // Upper and lower case pair as a Turkish case-insensitive collation pairs them.
            QCOMPARE(search(QStringLiteral("boğ")), 1);
            QCOMPARE(search(QStringLiteral("BOĞ")), 1);
            QCOMPARE(search(QStringLiteral("boğaziçi")), 1);
            QCOMPARE(search(QStringLiteral("BOĞAZIÇI")), 0); // I is the capital of ı, not of i
            QCOMPARE(search(QStringLiteral("bogaz")), 0);    // letters keep their marks
            // Typed into the search box, key by key.
            picker().cxTextEdit1->clear();
            QTest::keyClicks(picker().cxTextEdit1, QStringLiteral("karadeniz"));
            QCOMPARE(picker().qSirketList->recordCount(), 1);
            QCOMPARE(picker().qSirketList->text(QStringLiteral("SIRKISAADI")), QStringLiteral("KARADENİZ YAPI"));
            QCOMPARE(search(QStringLiteral("KARADENIZ")), 0);
            QCOMPARE(search(QString()), 5);
            search(QStringLiteral("02"));
            picker().Button1->click();
        });
        login().BitBtn2->click();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(login().cxFirma1->text(), QStringLiteral("02"));
        QCOMPARE(login().cxDonem1->text(), QStringLiteral("2024"));
        QCOMPARE(login().cxUnvan1->text(), QStringLiteral("Boğaziçi Tekstil Ltd. Şti."));
        // The connect before the picker saved the settings.
        QVERIFY(QFile::exists(settingsFile()));
    }

    void periodPickerWithUnknownCompanyAndEmptyChoice()
    {
        fillLogin(QStringLiteral("77"));
        login().cxUnvan1->setText(QStringLiteral("Eski"));
        QTimer::singleShot(0, &picker(), [this] {
            QCOMPARE(picker().cxTextEdit1->text(), QStringLiteral("77"));
            QCOMPARE(picker().qSirketList->recordCount(), 0);
            picker().Button1->click();
        });
        login().BitBtn3->click();
        QVERIFY(errors.isEmpty());
        QCOMPARE(login().cxFirma1->text(), QString());
        QCOMPARE(login().cxDonem1->text(), QString());
        QCOMPARE(login().cxUnvan1->text(), QString());
    }

    void doubleClickOnAnEmptyPickerChooses()
    {
        fillLogin(QStringLiteral("77"));
        QTimer::singleShot(0, &picker(), [this] {
            QCOMPARE(picker().qSirketList->recordCount(), 0);
            // Below the (missing) rows: the grid's empty area.
            QWidget *area = picker().DBGrid1->viewport();
            QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(20, area->height() - 10));
            if (picker().isVisible())
                picker().reject();
        });
        login().BitBtn3->click();
        QVERIFY(errors.isEmpty());
        QCOMPARE(login().cxFirma1->text(), QString());
        QCOMPARE(login().cxDonem1->text(), QString());
    }

    void pickerFailsOnAMissingColumn()
    {
        QCOMPARE(host->exec(QStringLiteral("QAVRO_MASTERV8"), {QStringLiteral("ALTER TABLE SIRKET DROP COLUMN SIRPATH")}),
                 QStringList());
        fillLogin();
        login().BitBtn2->click();
        QCOMPARE(errors, QStringList{QStringLiteral("qSirketList: Field 'SIRPATH' not found")});
        QVERIFY(!picker().isVisible());
    }

    void connectionCheckReconnectsOrReports()
    {
        fillLogin();
        login().BitBtn2->setEnabled(true);
        login().BAGLAN();
        QVERIFY(login().Timer1->isActive());
        QCOMPARE(login().Timer1->interval(), 10000);
        // A later connect keeps the check's rhythm: the timer is not started anew.
        int restarts = 0;
        const QPropertyNotifier watch = login().Timer1->bindableActive().addNotifier([&] { ++restarts; });
        login().BAGLAN();
        QCOMPARE(restarts, 0);
        login().Timer1Timer();
        QCOMPARE(menuler().statusPanel(1), QStringLiteral("Bağlandı"));
        wb->connection().close();
        menuler().setStatusPanel(1, QString());
        login().Timer1Timer();
        QCOMPARE(menuler().statusPanel(1), QStringLiteral("Bağlandı"));
        QCOMPARE(wb->connection().currentDatabase(), QStringLiteral("QAVRO_MASTERV8"));
        // The server goes away: the error goes to panel 2 only.
        wb->connection().close();
        QFile::rename(host->file(QStringLiteral("QAVRO_MASTERV8")), host->file(QStringLiteral("gone")));
        login().Timer1Timer();
        QCOMPARE(menuler().statusPanel(1), QStringLiteral("Bağlandı"));
        QVERIFY(menuler().statusPanel(2).startsWith(QStringLiteral("Bağlantı yeniden oluşturulurken hata oluştu: Cannot open database")));
        QVERIFY(errors.isEmpty());
    }

    void workbenchReloadsItsLogAndKeepsItWhole()
    {
        {
            QFile f(host->workFolder() + QStringLiteral("/KORVEN.LOG"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Ansi::encode(QStringLiteral("eski satır\r\nikinci\r\n")));
        }
        fillLogin();
        QVERIFY(pressOk());
        const QStringList log = logText().split(QStringLiteral("\r\n"));
        QCOMPARE(log.mid(0, 2), QStringList({QStringLiteral("eski satır"), QStringLiteral("ikinci")}));
        QVERIFY(log[2].startsWith(QStringLiteral("Açılış:")));
        QCOMPARE(log[3], QStringLiteral("ENF. Değerleri Güncellendi..."));
        QVERIFY(log[4].startsWith(QStringLiteral("Çıkış:")));
    }

    void unwritableLogKeepsTheWorkbenchOpen()
    {
        QDir(host->workFolder()).mkdir(QStringLiteral("KORVEN.LOG")); // a folder cannot be written as a file
        fillLogin();
        bool stillOpen = false;
        QTimer::singleShot(0, &menuler(), [&] {
            menuler().close();
            stillOpen = menuler().isVisible();
            QDir(host->workFolder()).rmdir(QStringLiteral("KORVEN.LOG"));
            menuler().close();
        });
        login().BitBtn1->click();
        QVERIFY(stillOpen);
        QVERIFY(!menuler().isVisible());
        QCOMPARE(errors.size(), 2); // the folder could not be read as a log, nor written
        // The second, successful close added a second "Çıkış:" line.
        QCOMPARE(logText().count(QStringLiteral("Çıkış:")), 2);
    }

    void gridFileFromTheFirstOpeningAndARowOnAnEmptyClose()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            // No grid file yet: one row, stored at once.
            QCOMPARE(menuler().dxMemData1->recordCount(), 1);
            QVERIFY(QFile::exists(QStringLiteral("01_2023.vexu")));
            while (!menuler().dxMemData1->isEmpty())
                menuler().dxMemData1->remove();
        }));
        QVERIFY(errors.isEmpty());
        // Closing on an empty grid added and stored one row.
        QCOMPARE(menuler().dxMemData1->recordCount(), 1);
        QFile grid(QStringLiteral("01_2023.vexu"));
        QVERIFY(grid.open(QIODevice::ReadOnly));
        QCOMPARE(grid.readAll().count("\r\n"), 2); // the header and the row
    }

    void leavingAsksAndWritesEverything()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            menuler().Edit2->setText(QStringLiteral("ENF"));
            answer = false;
            menuler().Kapat();
            QCOMPARE(terminated, 0);
            QVERIFY(!QFile::exists(QStringLiteral("KORVEN.LOG")));
            answer = true;
            menuler().Kapat();
            QCOMPARE(terminated, 1);
            QCOMPARE(questions.last(), QStringLiteral("Çıkmak İstediğinize Emin misiniz?"));
            QCOMPARE(IniFile(settingsFile()).readString(QStringLiteral("KAYNAK"), QStringLiteral("OZELKOD"), QString()),
                     QStringLiteral("ENF"));
            QCOMPARE(logText().count(QStringLiteral("Çıkış:")), 1);
        }));
        // Leaving does not run the close steps again.
        QCOMPARE(logText().count(QStringLiteral("Çıkış:")), 1);
    }

    void updaterLaunchWritesNothing()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            const QByteArray before = settingsBytes();
            menuler().Edit2->setText(QStringLiteral("ZZZ"));
            menuler().dxBarLargeButton2Click();
            QCOMPARE(started, QStringList{QStringLiteral("QUPLIN.exe")});
            QCOMPARE(terminated, 1);
            QCOMPARE(settingsBytes(), before);
            QVERIFY(!QFile::exists(QStringLiteral("KORVEN.LOG")));
        }));
    }

    void balanceSheetKindIsTyped()
    {
        QComboBox *kind = menuler().cxComboBox1;
        QCOMPARE(kind->currentText(), QStringLiteral("2-DETAY BİLANÇO"));
        QVERIFY(kind->isEditable());
        kind->lineEdit()->clear();
        QTest::keyClicks(kind->lineEdit(), QStringLiteral("1x"));
        QTest::keyClick(kind->lineEdit(), Qt::Key_Return);
        QCOMPARE(kind->currentText(), QStringLiteral("1x"));
        QCOMPARE(kind->count(), 2);
        QCOMPARE(BalanceSheetBuilder::templateCode(kind->currentText()), QStringLiteral("BILTABOZET"));
    }

    void standardButtonsSpeakTurkish()
    {
        QVERIFY(TurkishQt::install());
        QMessageBox box(QMessageBox::Question, QStringLiteral("Dikkat"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Evet"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Hayır"));
    }

    void aboutBox()
    {
        menuler().AboutMenu1Click();
        QCOMPARE(questions, QStringList{QStringLiteral("KORVEN v.1.14")});
    }

    // The real box: wide enough for a title bar with its whole caption beside
    // the window's icon and its three buttons, each about as wide as the bar is high.
    void aboutBoxShowsItsWholeCaption()
    {
        Program::setInformHook(nullptr);
        const QString program = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("KORVEN")); // as main() names it
        QString caption;
        int width = 0;
        QTimer::singleShot(0, qApp, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                width = box->width();
                box->close();
            }
        });
        menuler().AboutMenu1Click();
        Program::setInformHook([this](const QString &m) { questions << m; });
        QCoreApplication::setApplicationName(program);
        QCOMPARE(caption, QStringLiteral("KORVEN"));
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QVERIFY2(width >= metrics.horizontalAdvance(caption) + 4 * (metrics.height() + 4), qPrintable(QString::number(width)));
    }

    void indexEditorRebuild()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            // Answered No: nothing changes.
            answer = false;
            indexEditor().Button1Click();
            QCOMPARE(wb->connection().currentDatabase(), QStringLiteral("QAVRO_01_2023"));
            // An edited value stays edited by a login; a rebuild puts the script's back.
            host->exec(QStringLiteral("QAVRO_MASTERV8"), {QStringLiteral("UPDATE VEXU_ENFDEGER SET DEGER = 1 WHERE YIL = 2005 AND AY = 1"),
                                                          QStringLiteral("INSERT INTO VEXU_ENFDEGER (YIL, AY, DEGER) VALUES (2030, 1, 5)")});
            answer = true;
            indexEditor().Button1Click();
            QCOMPARE(errors, QStringList());
            QCOMPARE(host->rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT Id, DEGER FROM VEXU_ENFDEGER WHERE YIL = 2005 AND AY = 1")),
                     QStringList{QStringLiteral("2|117.51")});
            QCOMPARE(indexRows(), 4);
            QCOMPARE(indexEditor().qENFDEGER->value(QStringLiteral("Id")).toInt(), 4);
            QCOMPARE(wb->connection().currentDatabase(), QStringLiteral("QAVRO_01_2023"));
        }));
    }

    // A table that could not be dropped is not reported as one that is
    // "already there": the user reads why the drop failed.
    void indexEditorRebuildOnALockedMasterSaysSo()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            holdingMaster([this] { ErrorBox::guard([this] { indexEditor().Button1Click(); }); });
            QCOMPARE(errors, QStringList{HostConnection::busyMessage()});
            QCOMPARE(indexRows(), 4);
        }));
    }

    void indexEditorRebuildWithoutScript()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            host->removeScript();
            ErrorBox::guard([this] { indexEditor().Button1Click(); });
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors.first().startsWith(QStringLiteral("Cannot open file")));
            QCOMPARE(indexRows(), 0);
            QCOMPARE(wb->connection().currentDatabase(), QStringLiteral("QAVRO_MASTERV8"));
        }));
    }

    void indexEditorWritesPostedRows()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            RowStore *ds = indexEditor().qENFDEGER;
            auto table = [&](const QString &where) {
                return host->rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT YIL, AY, DEGER FROM VEXU_ENFDEGER WHERE ") + where);
            };
            // A value changed in place is in the table once its row is posted.
            ds->first();
            ds->edit();
            ds->setValue(QStringLiteral("DEGER"), 31000.5);
            QCOMPARE(table(QStringLiteral("YIL = 2023")), QStringList{QStringLiteral("2023|12|2915.02")});
            ds->post();
            QCOMPARE(table(QStringLiteral("YIL = 2023")), QStringList{QStringLiteral("2023|12|31000.5")});
            // A new row becomes the newest, whatever its month.
            ds->append();
            ds->setValue(QStringLiteral("YIL"), 2001);
            ds->setValue(QStringLiteral("AY"), 3);
            ds->post();
            QCOMPARE(ds->value(QStringLiteral("Id")).toInt(), 5);
            QCOMPARE(table(QStringLiteral("Id = 5")), QStringList{QStringLiteral("2001|3|0")});
            // A refused write keeps the row in edit and the table as it was.
            host->exec(QStringLiteral("QAVRO_MASTERV8"), {QStringLiteral("CREATE TRIGGER no_upd BEFORE UPDATE ON VEXU_ENFDEGER BEGIN SELECT RAISE(ABORT, 'refused'); END")});
            ds->edit();
            ds->setValue(QStringLiteral("DEGER"), 7.0);
            bool threw = false;
            try {
                ds->post();
            } catch (const AppError &e) {
                threw = e.message().contains(QStringLiteral("refused"));
            }
            QVERIFY(threw);
            QVERIFY(ds->isEditing());
            ds->cancel();
            QCOMPARE(table(QStringLiteral("Id = 5")), QStringList{QStringLiteral("2001|3|0")});
            indexEditor().deleteCurrent();
            QCOMPARE(indexRows(), 4);
        }));
    }

    void indexEditorCellTypedInTheGridReachesTheTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("decimal comma") << QStringLiteral("31000,5") << QStringLiteral("31000.5") << false;
        QTest::newRow("grouped") << QStringLiteral("31.000,25") << QStringLiteral("31000.25") << false;
        QTest::newRow("no number") << QStringLiteral("abc") << QStringLiteral("2915.02") << true;
    }
    void indexEditorCellTypedInTheGridReachesTheTable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        fillLogin();
        QString opened;
        QVERIFY(pressOk([&] {
            QTimer::singleShot(0, &indexEditor(), [&] {
                QTableView *grid = indexEditor().cxGrid1;
                grid->setCurrentIndex(grid->model()->index(0, 3));
                grid->edit(grid->currentIndex());
                if (auto *line = grid->viewport()->findChild<QLineEdit *>()) {
                    opened = line->text();
                    line->selectAll();
                    QTest::keyClicks(line, typed);
                    QTest::keyClick(line, Qt::Key_Return);
                    QTest::keyClick(grid, Qt::Key_Down);
                }
                indexEditor().close();
            });
            menuler().StkGrupMenu1Click();
        }));
        QCOMPARE(opened, QStringLiteral("2915,02"));
        QCOMPARE(errors.size(), refused ? 1 : 0);
        QCOMPARE(host->rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT DEGER FROM VEXU_ENFDEGER WHERE YIL = 2023")),
                 QStringList{stored});
    }

    // After a rebuild the company database is current again: the navigator's
    // refresh still lists the master database's table.
    void indexEditorRefreshAfterARebuild()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            indexEditor().Button1Click();
            host->exec(QStringLiteral("QAVRO_MASTERV8"), {QStringLiteral("INSERT INTO VEXU_ENFDEGER (YIL, AY, DEGER) VALUES (2030, 1, 5)")});
            navigatorAction(QStringLiteral("⟳"))->trigger();
            QCOMPARE(errors, QStringList());
            QCOMPARE(indexEditor().qENFDEGER->recordCount(), 5);
            QCOMPARE(indexEditor().qENFDEGER->value(QStringLiteral("YIL")).toInt(), 2030);
        }));
    }

    // Rows are inserted and deleted through the navigator and the grid's own
    // keys (Insert, Ctrl+Delete); a deletion asks first.
    void indexEditorInsertAndDeleteKeys_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("navigator") << false;
        QTest::newRow("grid keys") << true;
    }
    void indexEditorInsertAndDeleteKeys()
    {
        QFETCH(bool, keys);
        fillLogin();
        QVERIFY(pressOk([&] {
            QTimer::singleShot(0, &indexEditor(), [&] {
                RowStore *ds = indexEditor().qENFDEGER;
                QTableView *grid = indexEditor().cxGrid1;
                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(1, 1));
                auto insert = [&] {
                    if (keys)
                        QTest::keyClick(grid, Qt::Key_Insert);
                    else
                        indexEditor().findChild<QAction *>(QStringLiteral("navInsert"))->trigger();
                };
                auto remove = [&] {
                    if (keys)
                        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
                    else
                        indexEditor().findChild<QAction *>(QStringLiteral("navDelete"))->trigger();
                };
                insert();
                QCOMPARE(ds->state(), RowStore::State::Insert);
                QCOMPARE(ds->currentIndex(), 1);
                ds->setValue(QStringLiteral("YIL"), 2031);
                ds->setValue(QStringLiteral("AY"), 2);
                ds->post();
                QCOMPARE(indexRows(QStringLiteral("WHERE YIL = 2031")), 1);
                answer = false;
                remove();
                QCOMPARE(questions.last(), QStringLiteral("Kayıt silinsin mi?"));
                QCOMPARE(indexRows(QStringLiteral("WHERE YIL = 2031")), 1);
                answer = true;
                remove();
                QCOMPARE(indexRows(QStringLiteral("WHERE YIL = 2031")), 0);
                QCOMPARE(ds->recordCount(), 4);
                QCOMPARE(errors, QStringList());
                indexEditor().close();
            });
            menuler().StkGrupMenu1Click();
        }));
    }

    void indexEditorOpensAfterARebuildWhenTheListingFails()
    {
        fillLogin();
        QVERIFY(pressOk([&] {
            host->exec(QStringLiteral("QAVRO_MASTERV8"), {QStringLiteral("DROP TABLE VEXU_ENFDEGER")});
            QTimer::singleShot(0, &indexEditor(), [this] { indexEditor().close(); });
            menuler().StkGrupMenu1Click();
            QCOMPARE(errors, QStringList());
            QCOMPARE(indexRows(), 4);
            QCOMPARE(questions.last(), QStringLiteral("Enflasyon Değer Tablosu... \rİşlemi başlatılacak! "));
        }));
    }
};

QTEST_MAIN(WorkbenchStartTest)
#include "test_workbench_start.moc"
