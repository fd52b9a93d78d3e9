#include "AccountCard.h"
#include "Accounts.h"
#include "AppError.h"
#include "Formats.h"
#include "HesapKartForm.h"
#include "HostFixture.h"
#include "MUHHESList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

class TestAccountWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
        m_errors.clear();
        m_messages.clear();
        ErrorBox::setSink([this](const QString &message) { m_errors.append(message); });
        m_host = std::make_unique<HostFixture>();
        m_host->connect();
    }
    void cleanup()
    {
        m_host.reset();
        ErrorBox::setSink(nullptr);
    }

    void cardSave_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty code and name") << "" << "" << "" << "Hesap Kodu Girilmedi!" << false;
        QTest::newRow("code without name") << "770" << "" << "" << "Hesap Adı Girilmedi!" << false;
        QTest::newRow("blank code passes") << " " << "GENEL YÖNETİM" << "" << "Kayıt Tamamlandı" << true;
        QTest::newRow("tax rate stored") << "770.01" << "GENEL YÖNETİM" << "18,5" << "Kayıt Tamamlandı" << true;
        QTest::newRow("tax rate that is no number") << "770.01" << "GENEL YÖNETİM" << "%18" << "Kdv Oran sayı olmalıdır: \"%18\""
                                                    << false;
    }

    void cardSave()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        THesapKartForm card(m_host->connection);
        card.setMessageSink([this](const QString &text) { m_messages.append(text); });
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.cxTextEdit1()->setText(code);
        card.cxTextEdit2()->setText(name);
        edit(card, "cxTextEdit6")->setText(rate);
        edit(card, "cxTextEdit7")->setText(QStringLiteral("K1"));
        edit(card, "cxTextEdit8")->setText(QStringLiteral("ÖZ1"));
        QTest::keyClick(card.cxTextEdit2(), Qt::Key_F2);

        QCOMPARE(m_messages, QStringList{message});
        QCOMPARE(card.isVisible(), !saved);
        HostQuery rows(m_host->connection, QStringLiteral("SELECT * FROM MUHHESAP"));
        rows.exec();
        QCOMPARE(rows.next(), saved);
        if (!saved)
            return;
        QCOMPARE(rows.text(QStringLiteral("MUHKOD")), code);
        QCOMPARE(rows.text(QStringLiteral("MUHKAYKOD")), code);
        QCOMPARE(rows.text(QStringLiteral("MUHADI1")), name);
        QCOMPARE(rows.text(QStringLiteral("MUHOZKOD1")), QStringLiteral("ÖZ1"));
        QCOMPARE(rows.text(QStringLiteral("MUHKAYPROG")), QStringLiteral("4"));
        QCOMPARE(rows.text(QStringLiteral("MUHSEVNO")), QStringLiteral("1"));
        QCOMPARE(rows.text(QStringLiteral("MUHKDVKOD")), QStringLiteral("K1"));
        QCOMPARE(rows.number(QStringLiteral("MUHKDVORAN")), rate.isEmpty() ? 0.0 : 18.5);
        QCOMPARE(rows.value(QStringLiteral("MUHDOVKOD1")), QVariant(QStringLiteral("")));
        QCOMPARE(rows.integer(QStringLiteral("MUHHESTIP")), 0);
        // The card keeps its texts for the next showing.
        QCOMPARE(edit(card, "cxTextEdit8")->text(), QStringLiteral("ÖZ1"));
    }

    void cardCloseWritesNothing()
    {
        THesapKartForm card(m_host->connection);
        card.setMessageSink([this](const QString &text) { m_messages.append(text); });
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.cxTextEdit1()->setText(QStringLiteral("770"));
        card.cxTextEdit2()->setText(QStringLiteral("X"));
        QTest::keyClick(card.cxTextEdit1(), Qt::Key_F3);
        QVERIFY(!card.isVisible());
        QCOMPARE(card.cxTextEdit1()->text(), QStringLiteral("770"));
        HostQuery rows(m_host->connection, QStringLiteral("SELECT COUNT(*) AS N FROM MUHHESAP"));
        rows.exec();
        rows.next();
        QCOMPARE(rows.integer(QStringLiteral("N")), 0);
        QVERIFY(m_messages.isEmpty());
    }

    void cardRefusedInsertKeepsCardOpen()
    {
        m_host->account(QStringLiteral("770"), QStringLiteral("GENEL YÖNETİM")); // the host refuses a second 770
        THesapKartForm card(m_host->connection);
        card.setMessageSink([this](const QString &text) { m_messages.append(text); });
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.cxTextEdit1()->setText(QStringLiteral("770"));
        card.cxTextEdit2()->setText(QStringLiteral("X"));
        QTest::keyClick(card.cxTextEdit1(), Qt::Key_F2);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().startsWith(QStringLiteral("Violation of PRIMARY KEY")), qPrintable(m_errors.first()));
        QVERIFY(m_messages.isEmpty());
        QVERIFY(card.isVisible());
        QCOMPARE(card.cxTextEdit2()->text(), QStringLiteral("X"));
        HostQuery rows(m_host->connection, QStringLiteral("SELECT MUHADI1 FROM MUHHESAP"));
        const QVector<QSqlRecord> kept = rows.exec().all();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().value(0).toString(), QStringLiteral("GENEL YÖNETİM"));
    }

    void cardMessagesArePlain()
    {
        QCoreApplication::setApplicationName(QStringLiteral("KORVEN"));
        THesapKartForm card(m_host->connection);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.cxTextEdit1()->clear();
        QMessageBox::Icon icon = QMessageBox::Critical;
        QString caption;
        QString text;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            icon = box->icon();
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
        card.dxBarLargeButton3Click();
        QCOMPARE(text, QStringLiteral("Hesap Kodu Girilmedi!"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(caption, QStringLiteral("KORVEN"));
    }

    void insertNamesEveryColumnOnce()
    {
        const QString sql = Accounts::insertCardStatement();
        QCOMPARE(Accounts::cardColumns().size(), 68);
        QCOMPARE(Accounts::cardColumns().removeDuplicates(), 0);
        QVERIFY(sql.startsWith(QStringLiteral("INSERT INTO MUHHESAP ([MUHKOD], [MUHADI1], ")));
        QVERIFY(sql.endsWith(QStringLiteral(":pMUHEKORAN2, :pMUHTEVKOD)")));
    }

    void listFiltersAndCurrentRow()
    {
        m_host->account(QStringLiteral("100"), QStringLiteral("KASA"));
        m_host->account(QStringLiteral("150"), QStringLiteral("İLK MADDE"));
        m_host->account(QStringLiteral("150.01"), QStringLiteral("İLK MADDE ALT"));
        m_host->account(QStringLiteral("320"), QStringLiteral("SATICILAR"));
        m_host->totals(QStringLiteral("320"), 1, 100, 400);
        TMUHHESList list(m_host->connection);
        list.setCodeFilter(QStringLiteral("15"));
        QCOMPARE(list.qHESKOD().recordCount(), 2);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *view = list.findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
        QVERIFY(view);
        QCOMPARE(view->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Bakiye"));

        // The filter row narrows what is shown; the chosen row becomes qHESKOD's current one.
        auto *codeFilter = list.findChild<QLineEdit *>(QStringLiteral("filterRow1"));
        QCOMPARE(codeFilter->placeholderText(), QStringLiteral("Ara.."));
        codeFilter->setText(QStringLiteral("alt"));
        QCOMPARE(view->model()->rowCount(), 1);
        view->setCurrentIndex(view->model()->index(0, 1));
        QCOMPARE(list.qHESKOD().text(QStringLiteral("MUHKOD")), QStringLiteral("150.01"));
        codeFilter->clear();

        // The name filter queries by name prefix; typing in the list searches the code column.
        auto *name = list.findChild<QLineEdit *>(QStringLiteral("dxBarADI"));
        name->setText(QStringLiteral("SAT"));
        Q_EMIT name->editingFinished();
        QCOMPARE(list.qHESKOD().recordCount(), 1);
        QCOMPARE(list.qHESKOD().value(QStringLiteral("BAKIYE")).toDouble(), -300.0);
        list.setCodeFilter(QString());
        QCOMPARE(list.qHESKOD().recordCount(), 4);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 2));
        QTest::keyClicks(view, QStringLiteral("32"));
        QCOMPARE(list.qHESKOD().text(QStringLiteral("MUHKOD")), QStringLiteral("320"));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!list.isVisible());
        QCOMPARE(list.result(), int(QDialog::Accepted));
    }

private:
    static QLineEdit *edit(QWidget &window, const char *name)
    {
        return window.findChild<QLineEdit *>(QString::fromLatin1(name));
    }

    std::unique_ptr<HostFixture> m_host;
    QStringList m_errors;
    QStringList m_messages;
};

QTEST_MAIN(TestAccountWindows)
#include "tst_accountwindows.moc"
