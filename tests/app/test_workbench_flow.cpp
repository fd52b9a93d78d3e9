#include "AdjustmentGridWidget.h"
#include "AdjustmentRows.h"
#include "AppError.h"
#include "DemoHost.h"
#include "Formats.h"
#include "EnfDeger.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "LedgerRowStores.h"
#include "RunRecords.h"
#include "Program.h"
#include "Login.h"
#include "Menuler.h"
#include "ReportPreview.h"
#include "TextFile.h"
#include "Workbench.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// One working session on the demo host, through the windows' own handlers.
class WorkbenchFlowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Workbench> wb;
    TLogin1 &login() { return wb->loginWindow(); }
    TMenuler1 &menuler() { return wb->workbenchWindow(); }
    QString oldCwd;
    QStringList errors;
    QStringList messages;
    bool answer = true; // to every question
    QString tour = qEnvironmentVariable("KORVEN_TOUR_DIR");

    QString host() const { return dir.filePath(QStringLiteral("host")); }

    void shoot(QWidget *w, const QString &name)
    {
        if (!tour.isEmpty() && w)
            w->grab().save(tour + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Runs a command that opens a modal window, grabs that window and closes it.
    bool throughModal(const std::function<void()> &command, const QString &shot)
    {
        bool seen = false;
        QTimer::singleShot(300, qApp, [&] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w != &menuler()) {
                seen = true;
                shoot(w, shot);
                // In a tour, the previewed report goes to a PDF too.
                if (auto *preview = qobject_cast<Report::ReportPreview *>(w); preview && !tour.isEmpty())
                    preview->exportFile(Report::ReportPreview::Format::Pdf, tour + QLatin1Char('/') + shot + QStringLiteral(".pdf"));
                w->close();
            }
        });
        ErrorBox::guard(command);
        return seen;
    }

    QList<QVariantList> rows(const QString &sql, const QString &database = QStringLiteral("QAVRO_001_2024"))
    {
        QList<QVariantList> out;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            c.setDatabaseName(host() + QLatin1Char('/') + database + QStringLiteral(".sqlite"));
            c.open();
            QSqlQuery q(c);
            if (!q.exec(sql))
                qWarning() << q.lastError().text();
            while (q.next()) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                out << r;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return out;
    }

    // The ledger stays whole: every voucher's header carries its lines'
    // totals, debits equal credits, and the monthly totals equal the lines.
    void checkLedgerWhole()
    {
        const auto headers = rows(QStringLiteral(
            "SELECT F.MUHFISREFNO, ROUND(F.MUHFISBORCTOP - IFNULL(SUM(CASE H.MUHHARBATIPI WHEN 1 THEN H.MUHHARTUTAR END), 0), 4),"
            " ROUND(F.MUHFISALACAKTOP - IFNULL(SUM(CASE H.MUHHARBATIPI WHEN 2 THEN H.MUHHARTUTAR END), 0), 4)"
            " FROM MUHFIS F LEFT JOIN MUHHAR H ON H.MUHHARREFNO = F.MUHFISREFNO GROUP BY F.MUHFISREFNO"));
        for (const auto &h : headers) {
            QVERIFY2(qFuzzyIsNull(h[1].toDouble()) && qFuzzyIsNull(h[2].toDouble()),
                     qPrintable(QStringLiteral("voucher %1 header differs from its lines").arg(h[0].toString())));
        }
        const auto totals = rows(QStringLiteral(
            "SELECT ROUND(SUM(CASE MUHHARBATIPI WHEN 1 THEN MUHHARTUTAR ELSE -MUHHARTUTAR END), 2) FROM MUHHAR"));
        QCOMPARE(totals.first().first().toDouble(), 0.0);
        const auto months = rows(QStringLiteral(
            "SELECT L.K, L.Y, L.M, ROUND(L.B - IFNULL(Z.MUHBORC, 0), 2), ROUND(L.A - IFNULL(Z.MUHALACAK, 0), 2) FROM"
            " (SELECT MUHHARMUHKOD K, CAST(substr(MUHHARTAR, 1, 4) AS INTEGER) Y, CAST(substr(MUHHARTAR, 6, 2) AS INTEGER) M,"
            "  SUM(CASE MUHHARBATIPI WHEN 1 THEN MUHHARTUTAR ELSE 0 END) B, SUM(CASE MUHHARBATIPI WHEN 2 THEN MUHHARTUTAR ELSE 0 END) A"
            "  FROM MUHHAR GROUP BY 1, 2, 3) L"
            " LEFT JOIN MUHMIZDEGER Z ON Z.MUHKOD = L.K AND Z.MUHYIL = L.Y AND Z.MUHAY = L.M AND Z.MUHRAKTIP = 1"));
        for (const auto &m : months)
            QVERIFY2(qFuzzyIsNull(m[3].toDouble()) && qFuzzyIsNull(m[4].toDouble()),
                     qPrintable(QStringLiteral("totals of %1 %2/%3 differ from the lines").arg(m[0].toString(), m[1].toString(), m[2].toString())));
    }

    void fillRow(const QString &code, const QDate &date)
    {
        RowStore &r = *menuler().dxMemData1;
        r.edit();
        r.setValue(QStringLiteral("HESKOD"), code);
        menuler().gridHandlers->GETHESKOD();
        r.setValue(QStringLiteral("TARIH"), date);
        menuler().gridHandlers->cxGrid1DBTableView1TARIHPropertiesEditValueChanged();
        r.post();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(dir.path()).mkpath(QStringLiteral("host"));
        QDir(dir.path()).mkpath(QStringLiteral("work"));
        DemoHost::build(host());
        for (const QString &f : {QStringLiteral("VEXU_ENFDEGER.SQL"), QStringLiteral("FISFORM.fr3"), QStringLiteral("BILANCO.fr3")})
            QVERIFY(QFile::copy(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/") + f, dir.filePath(QStringLiteral("work/")) + f));
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.filePath(QStringLiteral("work")));
        Program::setSettingsPathForTesting(dir.filePath(QStringLiteral("work/KORVEN.INI")));
        ErrorBox::setSink([this](const QString &m) { errors << m; });
        Program::setAskHook([this](const QString &q) {
            messages << q;
            return answer;
        });
        Program::setInformHook([this](const QString &m) { messages << m; });
        Program::setTerminateHook([] {});
        wb = std::make_unique<Workbench>();
    }

    void cleanupTestCase()
    {
        wb.reset();
        QDir::setCurrent(oldCwd);
    }

    void aWorkingSession()
    {
        login().cxSunucu1->setText(QStringLiteral("sqlite:") + host());
        login().cxFirma1->setText(QStringLiteral("001"));
        login().cxDonem1->setText(QStringLiteral("2024"));
        login().show();
        shoot(&login(), QStringLiteral("01-login"));
        login().Image1DblClick();
        login().activateWindow();
        login().cxUser1->setFocus();
        QCoreApplication::processEvents();
        shoot(&login(), QStringLiteral("01-login-connection"));
        login().BitBtn1->setFocus();
        login().Image1DblClick();
        QVERIFY(throughModal([this] { login().BitBtn2Click(); }, QStringLiteral("01-company-picker")));
        const int vouchersBefore = rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt();

        bool ran = false;
        QTimer::singleShot(0, &menuler(), [&] {
            ran = true;
            menuler().resize(1257, 522);
            shoot(&menuler(), QStringLiteral("02-settings"));
            menuler().cxPageControl1->setCurrentIndex(0);

            // A fixed asset on the debit side and its accumulated depreciation on the credit side.
            fillRow(QStringLiteral("253.01"), QDate(2024, 3, 15));
            QCOMPARE(menuler().dxMemData1->text(QStringLiteral("HESADI")), QStringLiteral("ÜRETİM MAKİNELERİ"));
            QCOMPARE(menuler().dxMemData1->value(QStringLiteral("TUTAR")).toDouble(), 740000.0);
            QCOMPARE(menuler().dxMemData1->text(QStringLiteral("BA")), QStringLiteral("B"));
            QCOMPARE(menuler().dxMemData1->text(QStringLiteral("EDHESKOD")), QStringLiteral("698"));
            const double k = menuler().dxMemData1->value(QStringLiteral("KATSAYI")).toDouble();
            QVERIFY2(k > 1.0, qPrintable(QString::number(k)));
            menuler().dxMemData1->append();
            fillRow(QStringLiteral("257.02"), QDate(2023, 6, 10));
            QCOMPARE(menuler().dxMemData1->text(QStringLiteral("BA")), QStringLiteral("A"));
            QCOMPARE(menuler().dxMemData1->recordCount(), 2);
            QCoreApplication::processEvents();
            shoot(&menuler(), QStringLiteral("03-grid"));

            // The grid files follow every store.
            QVERIFY(QFile::exists(QStringLiteral("001_2024.vexu")));
            QVERIFY(QFile::exists(QStringLiteral("FISDATA.vexu")));

            // Posting: one voucher for both rows, flags set, grid locked.
            ErrorBox::guard([this] { menuler().dxBarLargeButton3Click(); });
            QCOMPARE(errors, QStringList());
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt(), vouchersBefore + 1);
            QVERIFY(menuler().dxMemData1->valueAt(0, menuler().dxMemData1->fieldIndex(QStringLiteral("Sec"))).toBool());
            QVERIFY(!menuler().cxGrid1->isEnabled());
            QVERIFY(menuler().Memo1->toPlainText().contains(QStringLiteral("Toplam:2 Fiş Oluşturuldu.")));
            checkLedgerWhole();

            // Reports: the voucher list and the balance sheet open in the preview.
            QVERIFY(throughModal([this] { menuler().dxBarLargeButton7Click(); }, QStringLiteral("04-voucher-list")));
            QVERIFY(throughModal([this] { menuler().dxBarLargeButton9Click(); }, QStringLiteral("05-balance-sheet")));
            QCOMPARE(errors, QStringList());
            QVERIFY(menuler().dxABILANCO1->recordCount() > 5);
            QVERIFY(menuler().dxPBILANCO->recordCount() > 5);

            // Closing vouchers for the posted rows, and the ledger is still whole.
            ErrorBox::guard([this] { menuler().dxBarLargeButton10Click(); });
            QCOMPARE(errors, QStringList());
            QVERIFY(rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt() > vouchersBefore + 1);
            checkLedgerWhole();

            // The other windows open on the same session.
            QVERIFY(throughModal([this] { menuler().Dizayn1Click(); }, QStringLiteral("07-designer")));
            QVERIFY(throughModal([this] { menuler().StkGrupMenu1Click(); }, QStringLiteral("08-index-editor")));
            QVERIFY(throughModal([this] {
                menuler().dxMemData1->last();
                menuler().dxMemData1->append();
                menuler().dxMemData1->setValue(QStringLiteral("HESKOD"), QStringLiteral("120"));
                menuler().gridHandlers->GETHESKOD();
            }, QStringLiteral("09-account-list")));
            menuler().dxMemData1->cancel();
            QVERIFY(throughModal([this] {
                menuler().dxMemData1->edit();
                menuler().dxMemData1->setValue(QStringLiteral("EDHESKOD"), QStringLiteral("699"));
                menuler().gridHandlers->cxGrid1DBTableView1EDHESKODPropertiesEditValueChanged();
            }, QStringLiteral("10-account-card")));
            menuler().dxMemData1->cancel();
            QCOMPARE(errors, QStringList());

            // The undo of the flags touches no table and unlocks the grid.
            menuler().Button1Click();
            QVERIFY(menuler().cxGrid1->isEnabled());
            menuler().cxPageControl1->setCurrentIndex(2);
            shoot(&menuler(), QStringLiteral("06-log"));
            menuler().close();
        });
        login().BitBtn1Click();
        QVERIFY(ran);
        QCOMPARE(errors, QStringList());
    }

    // A posting run killed after its commit left its record; the next opening
    // of the workbench flags the row and says so. A second closing asks first.
    void interruptedRunSettledAtOpen()
    {
        // The session above cleared the flags with "[x]": the grid file shows row 1 unposted.
        const auto line = rows(QStringLiteral("SELECT MUHHARREFNO, MUHHARSIRANO, MUHHARNO FROM MUHHAR WHERE "
                                              "MUHHARMUHKOD='253.01' AND MUHHAROZELKOD='EDF' ORDER BY MUHHARREFNO LIMIT 1"));
        QCOMPARE(line.size(), 1);
        RowStoreGrid grid(*menuler().dxMemData1, {});
        QVERIFY(!grid.row(0).Sec);
        // The journal names the first of the row's two lines: the debit one.
        const int first = line[0][1].toInt() - (grid.row(0).BA == QLatin1String("B") ? 0 : 1);
        RunRecords::Journal(QStringLiteral("001_2024.vexu.fis"))
            .append({0, grid.row(0), line[0][0].toInt(), first, line[0][2].toString(), QStringLiteral("EDF")});
        const int vouchers = rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt();
        messages.clear();

        bool ran = false;
        QTimer::singleShot(0, &menuler(), [&] {
            ran = true;
            QVERIFY(grid.row(0).Sec);
            QVERIFY(!grid.row(1).Sec);
            QVERIFY(!QFile::exists(QStringLiteral("001_2024.vexu.fis")));
            QVERIFY2(messages.value(0).startsWith(QStringLiteral("Yarıda kalan fiş oluşturma: 1. satır")), qPrintable(messages.value(0)));
            QVERIFY(menuler().Memo1->toPlainText().contains(messages.value(0)));
            QVERIFY(GridFile::content(*menuler().dxMemData1).contains("True"));

            // The closing of the session marked its rows: closing them again asks first.
            messages.clear();
            ErrorBox::guard([this] { menuler().dxBarLargeButton10Click(); });
            QVERIFY2(messages.size() >= 2 && messages.at(1).contains(QStringLiteral("zaten oluşturuldu")),
                     qPrintable(messages.join(QLatin1Char('|'))));
            menuler().close();
        });
        login().BitBtn1Click();
        QVERIFY(ran);
        QCOMPARE(errors, QStringList());
        QVERIFY(rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt() > vouchers);
    }

private:
    // Opens the editor of a cell of the current row and types into it, leaving it open.
    void typeInCell(const QString &field, const QString &text)
    {
        GridTableView *view = menuler().cxGrid1->view();
        const QModelIndex index = view->model()->index(menuler().dxMemData1->currentIndex(), menuler().cxGrid1->columnOf(field));
        view->setCurrentIndex(index);
        view->edit(index);
        QWidget *editor = view->indexWidget(index);
        QVERIFY(editor);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            line = editor->findChild<QLineEdit *>();
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, text);
        QVERIFY(view->indexWidget(index)); // still open
    }

    void loggedIn(const std::function<void()> &inside)
    {
        login().cxSunucu1->setText(QStringLiteral("sqlite:") + host());
        login().cxFirma1->setText(QStringLiteral("001"));
        login().cxDonem1->setText(QStringLiteral("2024"));
        bool ran = false;
        QTimer::singleShot(0, &menuler(), [&] {
            ran = true;
            menuler().cxPageControl1->setCurrentIndex(0);
            inside();
            if (menuler().isVisible())
                menuler().close();
        });
        login().BitBtn1Click();
        QVERIFY(ran);
    }

    // A row of a known account whose amount is then typed, with the editor left open.
    void rowWithATypedAmount()
    {
        menuler().Yenile();
        messages.clear(); // its question
        fillRow(QStringLiteral("253.01"), QDate(2024, 3, 15));
        QVERIFY(menuler().dxMemData1->value(QStringLiteral("TUTAR")).toDouble() != 4321.5);
        typeInCell(QStringLiteral("TUTAR"), QStringLiteral("4321,50"));
    }

private slots:
    void everyCommandTakesInAnOpenCellEdit_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"bar Fiş Oluştur", "menu Fiş Oluştur", "[x]", "Excel'e Aktar", "Yazdır", "close box", "Çıkış"})
            QTest::newRow(c) << QString::fromUtf8(c);
    }
    void everyCommandTakesInAnOpenCellEdit()
    {
        QFETCH(QString, command);
        errors.clear();
        messages.clear();
        QString clipboard;
        const int linesBefore = rows(QStringLiteral("SELECT COUNT(*) FROM MUHHAR")).first().first().toInt();
        loggedIn([&] {
            rowWithATypedAmount();
            if (command == QLatin1String("bar Fiş Oluştur")) {
                // The bar's buttons take no focus: the editor is still open when the click arrives.
                QTest::mouseClick(menuler().dxBarManager1Bar1->widgetForAction(menuler().actPost), Qt::LeftButton);
            } else if (command == QLatin1String("menu Fiş Oluştur")) {
                menuler().findChild<QAction *>(QStringLiteral("FiOluştur1"))->trigger();
            } else if (command == QLatin1String("[x]")) {
                menuler().Button1->click();
            } else if (command == QLatin1String("Excel'e Aktar")) {
                const QByteArray path = qgetenv("PATH");
                qputenv("PATH", "");
                menuler().actExcel->trigger();
                qputenv("PATH", path);
                clipboard = QGuiApplication::clipboard()->text();
            } else if (command == QLatin1String("Yazdır")) {
                QVERIFY(throughModal([this] { menuler().actPrint->trigger(); }, QStringLiteral("typed-print")));
            } else if (command == QLatin1String("close box")) {
                menuler().close();
            } else {
                menuler().findChild<QAction *>(QStringLiteral("k1"))->trigger();
                menuler().close();
            }
        });
        QCOMPARE(errors, QStringList());
        RowStore &r = *menuler().dxMemData1;
        QCOMPARE(r.value(QStringLiteral("TUTAR")).toDouble(), 4321.5);
        // The amount's handler ran: the adjusted amount follows the typed one.
        const double adjusted = r.value(QStringLiteral("EDTUTAR")).toDouble();
        QVERIFY2(qAbs(adjusted - 4321.5 * r.value(QStringLiteral("KATSAYI")).toDouble()) < 0.01, qPrintable(QString::number(adjusted)));
        QVERIFY(Ansi::decode(TextFile::readAll(QStringLiteral("001_2024.vexu"))).contains(QStringLiteral("\t4321,50\t")));
        if (command.endsWith(QLatin1String("Fiş Oluştur"))) {
            const double posted = r.value(QStringLiteral("AKTUTAR")).toDouble();
            const auto lines = rows(QStringLiteral("SELECT MUHHARTUTAR FROM MUHHAR ORDER BY rowid DESC LIMIT 2"));
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM MUHHAR")).first().first().toInt(), linesBefore + 2);
            for (const auto &line : lines)
                QCOMPARE(qRound64(line.first().toDouble() * 100), qRound64(posted * 100));
            QVERIFY(r.value(QStringLiteral("Sec")).toBool());
            menuler().cxGrid1->setEnabled(true);
        }
        if (command == QLatin1String("Excel'e Aktar")) {
            QVERIFY(clipboard.contains(QStringLiteral("4.321,50")));
            QCOMPARE(messages, QStringList{QStringLiteral("Excel Bulunumadı")});
        }
    }

    void aRefusedCellEditStopsTheCommand()
    {
        errors.clear();
        const int vouchersBefore = rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt();
        loggedIn([&] {
            menuler().Yenile();
            fillRow(QStringLiteral("253.01"), QDate(2024, 3, 15));
            typeInCell(QStringLiteral("TARIH"), QStringLiteral("31.13.2024"));
            menuler().actPost->trigger();
            QCOMPARE(errors.size(), 1);
            GridTableView *view = menuler().cxGrid1->view();
            QVERIFY(view->indexWidget(view->currentIndex()));
            // Closing is refused the same way; the editor keeps what was typed.
            menuler().close();
            QVERIFY(menuler().isVisible());
            QCOMPARE(errors.size(), 2);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(menuler().cxGrid1->view()->indexWidget(menuler().cxGrid1->view()->currentIndex()), &escape);
        });
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).first().first().toInt(), vouchersBefore);
        QCOMPARE(menuler().dxMemData1->value(QStringLiteral("TARIH")).toDate(), QDate(2024, 3, 15));
    }

    // "+" gives a row today's date; with "Bilanço Tarih Yıl Üfe" ticked and no
    // index for this month its coefficient cannot be computed. The grid marks
    // it, and both runs leave it out, saying which row and month; the other row goes on.
    void aRowWithoutItsIndexIsLeftOut()
    {
        errors.clear();
        messages.clear();
        const QDate today = QDate::currentDate();
        const QString month = QLocale(QLocale::Turkish).standaloneMonthName(today.month()) + QLatin1Char(' ')
                              + QString::number(today.year());
        const int linesBefore = rows(QStringLiteral("SELECT COUNT(*) FROM MUHHAR")).first().first().toInt();
        loggedIn([&] {
            rows(QStringLiteral("DELETE FROM VEXU_ENFDEGER WHERE YIL=%1 AND AY=%2").arg(today.year()).arg(today.month()),
                 QStringLiteral("QAVRO_MASTERV8"));
            // The user looks at the index table: what it now holds counts.
            QVERIFY(throughModal([this] { menuler().StkGrupMenu1Click(); }, QStringLiteral("index-without-this-month")));
            menuler().CheckBox1->setChecked(true);
            RowStore &r = *menuler().dxMemData1;
            wb->run().rememberedDocDate = QDate(2024, 12, 31);
            menuler().Yenile();
            fillRow(QStringLiteral("253.01"), QDate(2024, 3, 15));
            wb->run().rememberedDocDate = today;
            QTest::mouseClick(menuler().cxGrid1->findChild<QToolButton *>(QStringLiteral("navInsert")), Qt::LeftButton);
            QCOMPARE(r.value(QStringLiteral("EVRAKTAR")).toDate(), today);
            fillRow(QStringLiteral("257.02"), QDate(2023, 6, 10));
            QCOMPARE(r.currentIndex(), 0);
            QCOMPARE(r.value(QStringLiteral("KATSAYI")).toDouble(), 0.0);

            // The KATSAYI cell of the row says why; the other row's is plain.
            const QAbstractItemModel *model = menuler().cxGrid1->view()->model();
            const int column = menuler().cxGrid1->columnOf(QStringLiteral("KATSAYI"));
            const QString tip = model->index(0, column).data(Qt::ToolTipRole).toString();
            QVERIFY2(tip.contains(month + QStringLiteral(" endeksi yok (EVRAK TARİHİ)")), qPrintable(tip));
            QVERIFY(!model->index(0, column).data(Qt::DecorationRole).isNull());
            QVERIFY(model->index(1, column).data(Qt::ToolTipRole).isNull());
            QVERIFY(model->index(1, column).data(Qt::DecorationRole).isNull());
            QCoreApplication::processEvents();
            shoot(&menuler(), QStringLiteral("11-coefficient-gap"));

            const QString named = QStringLiteral("1. satır (257.02): ") + month + QStringLiteral(" endeksi yok (EVRAK TARİHİ)");
            ErrorBox::guard([this] { menuler().dxBarLargeButton3Click(); });
            QCOMPARE(errors, QStringList());
            QVERIFY2(messages.last().contains(named), qPrintable(messages.last()));
            QVERIFY(menuler().Memo1->toPlainText().contains(QStringLiteral("KATSAYI hesaplanamadı, fişe alınmadı: ") + named));
            QVERIFY(menuler().Memo1->toPlainText().contains(QStringLiteral("Toplam:1 Fiş Oluşturuldu.")));
            // Left unflagged, so that it posts once its index is there.
            QVERIFY(!r.valueAt(0, r.fieldIndex(QStringLiteral("Sec"))).toBool());
            QVERIFY(r.valueAt(1, r.fieldIndex(QStringLiteral("Sec"))).toBool());
            QCOMPARE(rows(QStringLiteral("SELECT MUHHARMUHKOD FROM MUHHAR WHERE rowid>(SELECT MAX(rowid) FROM MUHHAR)-2 "
                                         "ORDER BY MUHHARSIRANO")),
                     (QList<QVariantList>{{QStringLiteral("253.01")}, {QStringLiteral("698")}}));

            // Flagged by hand, it is still not closed.
            r.moveTo(0);
            r.edit();
            r.setValue(QStringLiteral("Sec"), true);
            r.post();
            ErrorBox::guard([this] { menuler().dxBarLargeButton10Click(); });
            QCOMPARE(errors, QStringList());
            QVERIFY2(messages.last().contains(QStringLiteral("kapatma fişine alınmadı:\r") + named), qPrintable(messages.last()));
            QVERIFY(menuler().Memo1->toPlainText().contains(QStringLiteral("KATSAYI hesaplanamadı, kapatma fişine alınmadı: ")
                                                            + named));
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='698' AND rowid>%1").arg(linesBefore))
                         .first().first().toInt(), 2);
            menuler().CheckBox1->setChecked(false);
            menuler().cxGrid1->setEnabled(true);
        });
        QCOMPARE(errors, QStringList());
        checkLedgerWhole();
    }

private:
    // An index value from the master database: of a month, or the newest.
    double indexValue(const QString &where)
    {
        double value = 0;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("index"));
            c.setDatabaseName(host() + QStringLiteral("/QAVRO_MASTERV8.sqlite"));
            c.open();
            QSqlQuery q(c);
            q.exec(QStringLiteral("SELECT DEGER FROM VEXU_ENFDEGER WHERE ") + where);
            if (q.next())
                value = q.value(0).toDouble();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("index"));
        return value;
    }
    double monthIndex(const QDate &date)
    {
        return indexValue(QStringLiteral("YIL = %1 AND AY = %2").arg(date.year()).arg(date.month()));
    }

    // The coefficient of a row's current dates and account, from the index table.
    double coefficientOf(int record)
    {
        using namespace AdjustmentRows;
        const RowStore &r = *menuler().dxMemData1;
        auto at = [&](const QString &field) { return r.valueAt(record, r.checkedFieldIndex(field)); };
        const float base = float(menuler().CheckBox1->isChecked() ? monthIndex(at(EVRAKTAR).toDate())
                                                                  : indexValue(QStringLiteral("Id = (SELECT MAX(Id) FROM VEXU_ENFDEGER)")));
        const double own = monthIndex(at(TARIH).toDate());
        const bool simple = at(HESKOD).toString().startsWith(QLatin1String("15"));
        return QString::number(base / (simple ? (own + base) / 2 : own), 'f', 5).toDouble();
    }

    // The row as the store holds it, as the view shows it and as the company's
    // grid file holds it: amounts that follow its amount and coefficient k.
    void checkRowAmounts(int record, double k)
    {
        using namespace AdjustmentRows;
        const RowStore &r = *menuler().dxMemData1;
        auto at = [&](const QString &field) { return r.valueAt(record, r.checkedFieldIndex(field)); };
        const double amount = at(TUTAR).toDouble();
        QCOMPARE(at(KATSAYI).toDouble(), k);
        QCOMPARE(at(EDTUTAR).toDouble(), amount * k);
        QCOMPARE(at(AKTUTAR).toDouble(), amount * k - amount);

        const QAbstractItemModel *view = menuler().cxGrid1->view()->model();
        auto shown = [&](const QString &field) { return view->index(record, menuler().cxGrid1->columnOf(field)).data().toString(); };
        QCOMPARE(shown(TUTAR), Formats::currency(amount));
        QCOMPARE(shown(EDTUTAR), Formats::currency(amount * k));
        QCOMPARE(shown(AKTUTAR), Formats::currency(amount * k - amount));

        const QStringList lines = Ansi::decode(TextFile::readAll(QStringLiteral("001_2024.vexu"))).split(QStringLiteral("\r\n"));
        const QStringList header = lines.first().split(QLatin1Char('\t'));
        const QStringList line = lines.value(record + 1).split(QLatin1Char('\t'));
        auto filed = [&](const QString &field) { return Formats::parseNumber(line.value(header.indexOf(field)), nullptr); };
        QCOMPARE(filed(TUTAR), amount);
        QCOMPARE(filed(KATSAYI), k);
        const qint64 kurus = qRound64(amount * k * 100);
        QCOMPARE(qRound64(filed(EDTUTAR) * 100), kurus);
        QCOMPARE(qRound64(filed(AKTUTAR) * 100), kurus - qRound64(amount * 100));
    }

    // Ends the edit in the open cell editor as a user would.
    void endEdit(const QString &how)
    {
        GridTableView *view = menuler().cxGrid1->view();
        QWidget *editor = view->indexWidget(view->currentIndex());
        QVERIFY(editor);
        QWidget *keys = editor->findChild<QLineEdit *>() ? editor->findChild<QLineEdit *>() : editor;
        // Enter commits on the next turn of the event loop.
        if (how == QLatin1String("Enter")) {
            QTest::keyClick(keys, Qt::Key_Return);
            QCoreApplication::processEvents();
        } else if (how == QLatin1String("Enter, Escape")) {
            QTest::keyClick(keys, Qt::Key_Return);
            QCoreApplication::processEvents();
            QTest::keyClick(view, Qt::Key_Escape);
        } else if (how == QLatin1String("Tab, Escape")) {
            QTest::keyClick(keys, Qt::Key_Tab);
            QTest::keyClick(view, Qt::Key_Escape);
        } else if (how == QLatin1String("click on another row")) {
            const QModelIndex other = view->model()->index(1, view->currentIndex().column());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
        } else { // a command: "[x]", which here finds no flagged row
            menuler().Button1->click();
        }
        QVERIFY(!view->indexWidget(view->currentIndex()));
    }

private slots:
    void everyEditPathKeepsTheRowComputed_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("voucherMonthBase"); // "Bilanço Tarih Yıl Üfe"
        QTest::addColumn<bool>("stale");            // the row's amounts were left behind first
        QTest::addColumn<QString>("ending");
        const QStringList endings{QStringLiteral("Enter"), QStringLiteral("Enter, Escape"), QStringLiteral("Tab, Escape"),
                                  QStringLiteral("click on another row"), QStringLiteral("command")};
        struct Input { const char *name, *field, *typed; bool voucherMonthBase, stale; };
        const Input inputs[] = {
            {"amount", "TUTAR", "40000", false, false},
            {"date", "TARIH", "10.05.2023", false, false},
            {"same date again", "TARIH", "15.03.2024", false, true},
            {"voucher date as base", "EVRAKTAR", "30.06.2024", true, false},
            {"same voucher date again", "EVRAKTAR", "31.12.2024", true, true},
            {"voucher date, newest index as base", "EVRAKTAR", "30.06.2024", false, false},
            {"account of a simple-average group", "HESKOD", "153.01", false, false},
            {"coefficient by hand", "KATSAYI", "1,5", false, false},
        };
        for (const Input &input : inputs)
            for (const QString &ending : endings)
                QTest::addRow("%s, %s", input.name, qPrintable(ending))
                    << QString::fromLatin1(input.field) << QString::fromLatin1(input.typed) << input.voucherMonthBase << input.stale
                    << ending;
    }
    void everyEditPathKeepsTheRowComputed()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, voucherMonthBase);
        QFETCH(bool, stale);
        QFETCH(QString, ending);
        errors.clear();
        loggedIn([&] {
            menuler().CheckBox1->setChecked(voucherMonthBase);
            menuler().Yenile();
            RowStore &r = *menuler().dxMemData1;
            r.edit();
            r.setValue(QStringLiteral("EVRAKTAR"), QDate(2024, 12, 31));
            fillRow(QStringLiteral("253.01"), QDate(2024, 3, 15));
            r.append();
            fillRow(QStringLiteral("257.02"), QDate(2023, 6, 10));
            r.first();
            if (stale) {
                r.edit();
                r.setValue(QStringLiteral("KATSAYI"), 1.0);
                r.setValue(QStringLiteral("EDTUTAR"), 1.0);
                r.post();
            }
            typeInCell(field, typed);
            endEdit(ending);
            // A coefficient typed by hand is the row's until its dates change.
            checkRowAmounts(0, field == QLatin1String("KATSAYI") ? 1.5 : coefficientOf(0));
            checkRowAmounts(1, coefficientOf(1));
            menuler().CheckBox1->setChecked(false);
        });
        QCOMPARE(errors, QStringList());
    }

    void refreshAndUnflagAskFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("filled"); // a filled row; for "[x]", a flagged one
        QTest::addColumn<bool>("yes");
        for (const char *command : {"F5", "bar Yenile", "menu Yenile", "[x]"}) {
            QTest::addRow("%s, Evet", command) << QString::fromUtf8(command) << true << true;
            QTest::addRow("%s, Hayır", command) << QString::fromUtf8(command) << true << false;
        }
        QTest::newRow("F5 on an empty row asks nothing") << QStringLiteral("F5") << false << false;
        QTest::newRow("[x] without a flagged row asks nothing") << QStringLiteral("[x]") << false << false;
    }
    void refreshAndUnflagAskFirst()
    {
        QFETCH(QString, command);
        QFETCH(bool, filled);
        QFETCH(bool, yes);
        const bool unflag = command == QLatin1String("[x]");
        errors.clear();
        loggedIn([&] {
            menuler().Yenile();
            RowStore &r = *menuler().dxMemData1;
            if (filled || unflag) {
                fillRow(QStringLiteral("253.01"), QDate(2024, 3, 15));
                r.append();
                fillRow(QStringLiteral("257.02"), QDate(2023, 6, 10));
            }
            if (unflag && filled) {
                r.first();
                r.edit();
                r.setValue(QStringLiteral("Sec"), true);
                r.post();
                menuler().cxGrid1->setEnabled(false); // as a posting run leaves it
            }
            const QByteArray company = TextFile::readAll(QStringLiteral("001_2024.vexu"));
            const QByteArray fisData = TextFile::readAll(QStringLiteral("FISDATA.vexu"));
            const int count = r.recordCount();
            messages.clear();
            answer = yes;
            if (command == QLatin1String("F5")) {
                menuler().activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&menuler()));
                QTest::keyClick(menuler().cxGrid1->view(), Qt::Key_F5);
            } else if (command == QLatin1String("bar Yenile")) {
                QTest::mouseClick(menuler().dxBarManager1Bar1->widgetForAction(menuler().actRefresh), Qt::LeftButton);
            } else if (command == QLatin1String("menu Yenile")) {
                menuler().findChild<QAction *>(QStringLiteral("Yenile1"))->trigger();
            } else {
                menuler().Button1->click();
            }
            answer = true;
            const bool asked = filled;
            QCOMPARE(messages.size(), asked ? 1 : 0);
            if (asked)
                QVERIFY2(messages.first().contains(QStringLiteral("Emin misiniz?")), qPrintable(messages.first()));
            if (asked && !yes) {
                // "Hayır": nothing changes, on the screen or in the files.
                QCOMPARE(r.recordCount(), count);
                QCOMPARE(TextFile::readAll(QStringLiteral("001_2024.vexu")), company);
                QCOMPARE(TextFile::readAll(QStringLiteral("FISDATA.vexu")), fisData);
                QCOMPARE(menuler().cxGrid1->isEnabled(), !unflag);
                if (unflag)
                    QVERIFY(r.valueAt(0, r.checkedFieldIndex(QStringLiteral("Sec"))).toBool());
            } else if (unflag) {
                QCOMPARE(r.recordCount(), 2);
                QVERIFY(!r.valueAt(0, r.checkedFieldIndex(QStringLiteral("Sec"))).toBool());
                QVERIFY(menuler().cxGrid1->isEnabled());
            } else {
                QCOMPARE(r.recordCount(), 1);
                QCOMPARE(Ansi::decode(TextFile::readAll(QStringLiteral("001_2024.vexu"))).count(QStringLiteral("\r\n")), 2);
            }
            menuler().cxGrid1->setEnabled(true);
        });
        QCOMPARE(errors, QStringList());
    }
};

QTEST_MAIN(WorkbenchFlowTest)
#include "test_workbench_flow.moc"
