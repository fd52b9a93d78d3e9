#include "AdjustmentGridWidget.h"
#include "AdjustmentRows.h"
#include "AppError.h"
#include "Formats.h"
#include "GridHandlers.h"
#include "HostFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace AdjustmentRows;

class TestAdjustmentGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
        m_errors.clear();
        ErrorBox::setSink([this](const QString &message) { m_errors.append(message); });
        m_host = std::make_unique<HostFixture>();
        m_host->account(QStringLiteral("100"), QStringLiteral("KASA"));
        m_host->totals(QStringLiteral("100"), 1, 4000, 0);
        m_host->account(QStringLiteral("698"), QStringLiteral("ENFLASYON DÜZELTMESİ"));
        m_host->connection.use(QStringLiteral("MASTER"));
        m_host->index(2005, 3, 1000.25);
        m_host->index(2024, 12, 1200.5);
        m_host->connection.use(QStringLiteral("QAVRO_01_2024"));
        m_env = std::make_unique<FakeEnvironment>(m_host->connection);
        m_env->documentDate = QDate(2024, 12, 31);
        m_rows = std::make_unique<RowStore>(QStringLiteral("dxMemData1"));
        define(*m_rows);
        m_rows->open();
        m_handlers = std::make_unique<GridHandlers>(*m_rows, *m_env);
        m_handlers->install();
        m_rows->append();
        m_rows->post();
        m_grid = std::make_unique<AdjustmentGridWidget>(*m_rows, *m_handlers);
        m_grid->resize(1200, 300);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        m_grid->activateWindow();
        m_view = m_grid->findChild<GridTableView *>(QStringLiteral("cxGrid1DBTableView1"));
        QVERIFY(m_view);
        m_view->setFocus();
    }
    void cleanup()
    {
        m_grid.reset();
        m_handlers.reset();
        m_rows.reset();
        m_env.reset();
        m_host.reset();
        ErrorBox::setSink(nullptr);
    }

    void columnsInGridOrder()
    {
        QStringList captions;
        for (int c = 0; c < m_view->model()->columnCount(); ++c)
            captions.append(m_view->model()->headerData(c, Qt::Horizontal).toString());
        QCOMPARE(captions, (QStringList{QStringLiteral("EVRAK TARİHİ"), QStringLiteral("HESAP KODU"), QStringLiteral("HESAP ADI"),
                                        QStringLiteral("Tarih"), QStringLiteral("TUTAR"), QStringLiteral("BA"),
                                        QStringLiteral("KATSAYI"), QStringLiteral("Hes.Tutar"), QStringLiteral("Akt. Tutar"),
                                        QStringLiteral("Enf.Hesap Kodu"), QStringLiteral("Seç")}));
        // Stretched to the grid's width in the design's proportions.
        int total = 0;
        for (int c = 0; c < 11; ++c)
            total += m_view->columnWidth(c);
        QCOMPARE(total, m_view->viewport()->width());
        QVERIFY(m_view->columnWidth(2) > 4 * m_view->columnWidth(1));
    }

    void typingFillsTheRow()
    {
        typeInto(HESKOD, QStringLiteral("10"));
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("100"));
        QCOMPARE(m_rows->text(HESADI), QStringLiteral("KASA"));
        QCOMPARE(m_rows->value(TUTAR).toDouble(), 4000.0);
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("698"));
        QCOMPARE(m_view->currentIndex().column(), m_grid->columnOf(HESADI));

        typeInto(TARIH, QStringLiteral("10.03.2005"));
        QCOMPARE(m_rows->value(KATSAYI).toDouble(), 1.2002);
        QCOMPARE(cellText(KATSAYI), QStringLiteral("1,20020"));
        QCOMPARE(cellText(EDTUTAR), Formats::currency(4000 * 1.2002));
        QVERIFY(m_errors.isEmpty());

        typeInto(KATSAYI, QStringLiteral("19/20"));
        QCOMPARE(cellText(KATSAYI), QStringLiteral(",95000"));
        typeInto(TARIH, QStringLiteral("31/12/2024"));
        QCOMPARE(m_errors, QStringList{QStringLiteral("'31/12/2024' is not a valid date")});
        QCOMPARE(m_rows->value(TARIH).toDate(), QDate(2005, 3, 10));
    }

    void tabWrapsAndAppends()
    {
        m_view->setCurrentIndex(m_view->model()->index(0, m_grid->columnOf(Sec)));
        QTest::keyClick(m_view, Qt::Key_Tab);
        QCOMPARE(m_rows->recordCount(), 2);
        QCOMPARE(m_view->currentIndex(), m_view->model()->index(1, 0));
        QCOMPARE(m_rows->state(), RowStore::State::Insert);
        QCOMPARE(m_rows->value(EVRAKTAR).toDate(), QDate(2024, 12, 31));
        // Leaving the untouched new row drops it again.
        QTest::keyClick(m_view, Qt::Key_Up);
        QCOMPARE(m_rows->recordCount(), 1);
        QCOMPARE(m_view->model()->rowCount(), 1);

        QTest::keyClick(m_view, Qt::Key_Down);
        typeInto(HESADI, QStringLiteral("ELLE"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QCOMPARE(m_rows->recordCount(), 2);
        QCOMPARE(m_rows->valueAt(1, m_rows->fieldIndex(HESADI)).toString(), QStringLiteral("ELLE"));
    }

    void navigator()
    {
        auto *post = m_grid->findChild<QToolButton *>(QStringLiteral("navPost"));
        auto *cancel = m_grid->findChild<QToolButton *>(QStringLiteral("navCancel"));
        auto *insert = m_grid->findChild<QToolButton *>(QStringLiteral("navInsert"));
        auto *remove = m_grid->findChild<QToolButton *>(QStringLiteral("navDelete"));
        QVERIFY(post && cancel && insert && remove);
        QVERIFY(!post->isEnabled());
        typeInto(HESADI, QStringLiteral("X"));
        QVERIFY(post->isEnabled());
        cancel->click();
        QVERIFY(m_rows->value(HESADI).isNull());
        insert->click();
        QCOMPARE(m_rows->recordCount(), 2);
        QCOMPARE(m_rows->currentIndex(), 0);
        m_grid->setConfirmDelete(false);
        remove->click();
        QCOMPARE(m_rows->recordCount(), 1);
    }

    void adjustmentAccountAndAmountCells()
    {
        m_env->answer = false;
        typeInto(EDHESKOD, QStringLiteral("770"));
        QCOMPARE(m_env->questions.size(), 1);
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("770"));
        QCOMPARE(m_env->adjustmentCode, QStringLiteral("770"));
        typeInto(TUTAR, QStringLiteral("1.250,5"));
        QCOMPARE(m_rows->value(TUTAR).toDouble(), 1250.5);
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("698"));
        QCOMPARE(m_rows->value(AKTUTAR).toDouble(), -1250.5);
        // A dot typed as a decimal point is no thousands separator: refused, not read as 12505.
        typeInto(TUTAR, QStringLiteral("1250.5"));
        QCOMPARE(m_errors, QStringList{QStringLiteral("'1250.5' is not a valid floating point value")});
        QCOMPARE(m_rows->value(TUTAR).toDouble(), 1250.5);
    }

    void ellipsisOpensTheList()
    {
        // The list shows what its filter last listed; the user keeps its first row.
        AccountQuery::run(m_host->connection, m_env->accounts, AccountQuery::By::Code, QStringLiteral("10"));
        const QModelIndex cell = m_view->model()->index(0, m_grid->columnOf(HESKOD));
        m_view->setCurrentIndex(cell);
        m_view->edit(cell);
        auto *button = m_view->findChild<QToolButton *>(QStringLiteral("ellipsisButton"));
        QVERIFY(button);
        button->click();
        QCOMPARE(m_env->listShown, 1);
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("100"));
        QCOMPARE(m_rows->value(TUTAR).toDouble(), 4000.0);
        QVERIFY(!m_view->indexWidget(m_view->currentIndex()) && QApplication::focusWidget() == m_view);
    }

    void sideAndFlagCells()
    {
        // The side column is narrow by design: its editor still shows what is typed.
        m_view->setCurrentIndex(m_view->model()->index(0, m_grid->columnOf(BA)));
        QTest::keyClicks(m_view, QStringLiteral("A"));
        auto *combo = m_view->findChild<QComboBox *>();
        QVERIFY(combo);
        QVERIFY(combo->lineEdit()->width() >= combo->lineEdit()->fontMetrics().horizontalAdvance(QStringLiteral("AA")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        typeInto(BA, QStringLiteral("XYZ")); // the combo takes typed text, cut to the field's two characters
        QCOMPARE(m_rows->text(BA), QStringLiteral("XY"));
        typeInto(BA, QStringLiteral("A")); // typing over a side replaces it
        QCOMPARE(m_rows->text(BA), QStringLiteral("A"));
        m_view->setCurrentIndex(m_view->model()->index(0, m_grid->columnOf(Sec)));
        QTest::keyClick(m_view, Qt::Key_Space);
        QCOMPARE(m_rows->value(Sec).toBool(), true);
        QTest::keyClick(m_view, Qt::Key_Space);
        QCOMPARE(m_rows->value(Sec).toBool(), false);
    }

private:
    void typeInto(const QString &field, const QString &text)
    {
        const QModelIndex index = m_view->model()->index(m_rows->currentIndex(), m_grid->columnOf(field));
        m_view->setCurrentIndex(index);
        m_view->setFocus();
        QTest::keyClicks(m_view, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != m_view);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Tab);
    }

    QString cellText(const QString &field) const
    {
        return m_view->model()->index(m_rows->currentIndex(), m_grid->columnOf(field)).data().toString();
    }

    std::unique_ptr<HostFixture> m_host;
    std::unique_ptr<FakeEnvironment> m_env;
    std::unique_ptr<RowStore> m_rows;
    std::unique_ptr<GridHandlers> m_handlers;
    std::unique_ptr<AdjustmentGridWidget> m_grid;
    GridTableView *m_view = nullptr;
    QStringList m_errors;
};

QTEST_MAIN(TestAdjustmentGrid)
#include "tst_adjustmentgrid.moc"
