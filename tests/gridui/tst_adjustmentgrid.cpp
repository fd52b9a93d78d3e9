#include "AdjustmentGridWidget.h"
#include "AdjustmentRows.h"
#include "AppError.h"
#include "ExcelExport.h"
#include "FakeEnvironment.h"
#include "Formats.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "HostFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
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
        m_host->connect();
        m_host->account(QStringLiteral("100"), QStringLiteral("KASA"));
        m_host->totals(QStringLiteral("100"), 1, 4000, 0);
        m_host->account(QStringLiteral("698"), QStringLiteral("ENFLASYON DÜZELTMESİ"));
        m_host->connection.use(DemoHost::masterDatabase());
        m_host->index(2005, 3, 1000.25);
        m_host->index(2024, 12, 1200.5);
        m_host->connection.use(HostFixture::company2024());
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
        // Tabbing on through the untouched new row still wraps to the first cell of a new last row.
        for (int c = 0; c < m_view->model()->columnCount(); ++c)
            QTest::keyClick(m_view, Qt::Key_Tab);
        QCOMPARE(m_rows->recordCount(), 2);
        QCOMPARE(m_view->currentIndex(), m_view->model()->index(1, 0));
        QCOMPARE(m_rows->state(), RowStore::State::Insert);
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

    // Header clicks sort (ascending, descending, the store's order again), the
    // filter button lists the column's values, sections drag to a new order;
    // the export copies what the view shows, the store and its file keep their order.
    void headersSortFilterAndMove()
    {
        m_rows->empty();
        const QList<QVariantList> records{
            {QStringLiteral("253.01"), QStringLiteral("TESİSLER"), QVariant(), 1500.0, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("B"), QDate(2024, 12, 31), false},
            {QStringLiteral("100.01"), QStringLiteral("KASA"), QVariant(), 20.0, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("A"), QDate(2024, 12, 31), true},
            {QStringLiteral("150.02"), QStringLiteral("ALICILAR"), QVariant(), 300.5, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("B"), QDate(2024, 12, 31), false}};
        for (const QVariantList &record : records)
            m_rows->appendRecord(record);
        const QByteArray file = GridFile::content(*m_rows);
        auto *header = static_cast<GridHeader *>(m_view->horizontalHeader());
        auto sectionCenter = [&](const QString &field) {
            const int column = m_grid->columnOf(field);
            return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 3, header->height() / 2);
        };
        auto click = [&](const QString &field) { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCenter(field)); };
        // The accounts of the export's rows, in the order copied.
        auto exported = [&] {
            const QList<QStringList> cells = ExcelExport::gridCells(*m_view);
            const int code = cells.first().indexOf(QStringLiteral("HESAP KODU"));
            QStringList codes;
            for (const QStringList &row : cells.mid(1))
                codes.append(row.at(code));
            return codes.join(QLatin1Char(' '));
        };

        const struct
        {
            const char *field;
            const char *codes;
            int indicator; // the column marked as sorted, or -1
        } clicks[] = {{"HESKOD", "100.01 150.02 253.01", 1}, {"HESKOD", "253.01 150.02 100.01", 1},
                      {"HESKOD", "253.01 100.01 150.02", -1}, {"TUTAR", "100.01 150.02 253.01", 4}};
        for (const auto &step : clicks) {
            click(QLatin1String(step.field));
            QCOMPARE(exported(), QLatin1String(step.codes));
            QCOMPARE(header->sortIndicatorSection(), step.indicator);
            QVERIFY(header->isSortIndicatorShown());
        }
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(m_rows->valueAt(0, m_rows->fieldIndex(HESKOD)).toString(), QStringLiteral("253.01"));

        // Filter on the side: the button shows where the mouse is, and lists the values.
        const int side = m_grid->columnOf(BA);
        QTest::mouseMove(header->viewport(), sectionCenter(BA));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(side).center());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList offered;
        for (QAction *action : menu->actions())
            offered.append(action->text());
        QCOMPARE(offered, (QStringList{QStringLiteral("(Tümü)"), QStringLiteral("A"), QStringLiteral("B")}));
        menu->actions().at(2)->trigger();
        menu->close();
        QCOMPARE(exported(), QStringLiteral("150.02 253.01"));
        QCOMPARE(header->sortIndicatorSection(), 4); // sorted and filtered at once
        // The filtered column's button stays marked.
        const QImage shown = header->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor((header->filterButtonRect(side).topLeft() + QPoint(1, 2)) * shown.devicePixelRatio()),
                 header->palette().color(QPalette::Highlight));
        if (qEnvironmentVariableIsSet("KORVEN_SHOTS")) // to look at
            m_grid->grab().save(qEnvironmentVariable("KORVEN_SHOTS") + QStringLiteral("/grid-sorted-filtered.png"));
        // The posted flag filters by its shown text as well.
        m_grid->filterMenu(m_grid->columnOf(Sec))->actions().at(1)->trigger(); // "False"
        QCOMPARE(exported(), QStringLiteral("150.02 253.01"));

        // A new row shows while it is filled, under a filter it does not match.
        m_rows->append();
        QCOMPARE(m_view->model()->rowCount(), 3);
        QCOMPARE(m_view->currentIndex().row(), m_grid->viewModel()->mapFromSource(m_grid->model()->index(m_rows->currentIndex(), 0)).row());
        m_rows->cancel();
        QCOMPARE(exported(), QStringLiteral("150.02 253.01"));

        m_grid->filterMenu(side)->actions().at(0)->trigger(); // "(Tümü)"
        m_grid->filterMenu(m_grid->columnOf(Sec))->actions().at(0)->trigger();
        QCOMPARE(exported(), QStringLiteral("100.01 150.02 253.01"));

        // Drag the side to the front: the export's columns and Tab follow.
        const QPoint from = sectionCenter(BA);
        const QPoint to(4, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(header->viewport(), from + (to - from) * step / 10);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(header->visualIndex(side), 0);
        QVERIFY(ExcelExport::gridText(*m_view).startsWith(QStringLiteral("BA\tEVRAK TARİHİ\tHESAP KODU\t")));
        QVERIFY(ExcelExport::gridText(*m_view).contains(QStringLiteral("\r\nA\t31.12.2024\t100.01\t")));
        m_view->setCurrentIndex(m_view->model()->index(0, side));
        QTest::keyClick(m_view, Qt::Key_Tab);
        QCOMPARE(m_view->currentIndex().column(), m_grid->columnOf(EVRAKTAR));
        // Clicking the view's first row reaches the store's matching record.
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("100.01"));

        QCOMPARE(GridFile::content(*m_rows), file);
        QVERIFY(m_errors.isEmpty());
    }

    void dateEditorShowsEveryDigit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("EVRAK TARİHİ") << EVRAKTAR;
        QTest::newRow("Tarih") << TARIH;
    }
    void dateEditorShowsEveryDigit()
    {
        QFETCH(QString, field);
        // The window of the workbench's width, whose columns are stretched to it.
        m_grid->resize(1249, 300);
        QCoreApplication::processEvents();
        const QModelIndex index = m_view->model()->index(m_rows->currentIndex(), m_grid->columnOf(field));
        m_view->setCurrentIndex(index);
        m_view->setFocus();
        QTest::keyClicks(m_view, QStringLiteral("2"));
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        QTest::keyClicks(line, QStringLiteral("8.12.2024"));
        QCOMPARE(line->text(), QStringLiteral("28.12.2024"));
        // Nothing scrolled out on the left, and the cursor after the last digit is in sight.
        const QRect inside = line->contentsRect();
        QCOMPARE(line->cursorPositionAt(QPoint(inside.left() + 1, inside.center().y())), 0);
        QVERIFY(inside.contains(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
        QVERIFY(m_view->viewport()->rect().contains(line->mapTo(m_view->viewport(), QPoint(0, 0))));
        QTest::keyClick(line, Qt::Key_Escape);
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
