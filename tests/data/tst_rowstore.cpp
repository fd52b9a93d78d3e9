#include "AppError.h"
#include "ExpectThrow.h"
#include "Formats.h"
#include "RowStore.h"
#include "RowStoreModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// A small store with one field of each kind the workbench uses.
void defineFields(RowStore &store)
{
    store.setFields({{QStringLiteral("KOD"), FieldType::Text, 5},
                     {QStringLiteral("TUTAR"), FieldType::Currency},
                     {QStringLiteral("ORAN"), FieldType::Float},
                     {QStringLiteral("ADET"), FieldType::Integer},
                     {QStringLiteral("TARIH"), FieldType::Date},
                     {QStringLiteral("ANI"), FieldType::DateTime},
                     {QStringLiteral("Sec"), FieldType::Boolean}});
}

QStringList codes(RowStore &store)
{
    QStringList result;
    for (int i = 0; i < store.recordCount(); ++i)
        result.append(store.valueAt(i, 0).toString());
    return result;
}

} // namespace

class TestRowStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_errors.clear();
        ErrorBox::setSink([this](const QString &message) { m_errors.append(message); });
        m_store = std::make_unique<RowStore>(QStringLiteral("dxMemData1"));
        defineFields(*m_store);
        m_store->open();
    }
    void cleanup() { ErrorBox::setSink(nullptr); }

    void walkVisitsEveryRecordOnce()
    {
        for (const char *code : {"A", "B", "C"})
            m_store->appendRecord({QString::fromLatin1(code)});
        QStringList seen;
        for (m_store->first(); !m_store->eof(); m_store->next())
            seen.append(m_store->text(QStringLiteral("KOD")));
        QCOMPARE(seen, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

        RowStore emptyStore(QStringLiteral("bos"));
        defineFields(emptyStore);
        emptyStore.open();
        emptyStore.first();
        QVERIFY(emptyStore.eof());
        QVERIFY(emptyStore.value(QStringLiteral("KOD")).isNull());
    }

    void newRecordDefaultLeavesRecordUnmodified()
    {
        m_store->setNewRecordHook([](RowStore &s) { s.setValue(QStringLiteral("TARIH"), QDate(2024, 5, 1)); });
        m_store->appendRecord({QStringLiteral("A")});
        m_store->append();
        QCOMPARE(m_store->value(QStringLiteral("TARIH")).toDate(), QDate(2024, 5, 1));
        QVERIFY(!m_store->isModified());
        // Leaving a new record nobody typed into drops it, as a grid's blank row.
        m_store->first();
        QCOMPARE(m_store->recordCount(), 1);
        m_store->append();
        m_store->setValue(QStringLiteral("KOD"), QStringLiteral("B"));
        m_store->first();
        QCOMPARE(codes(*m_store), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(m_store->valueAt(1, 4).toDate(), QDate(2024, 5, 1));
    }

    void postRunsHooksOnlyForPendingChanges()
    {
        int before = 0, after = 0;
        m_store->setBeforePostHook([&](RowStore &s) {
            ++before;
            QVERIFY(s.isEditing());
        });
        m_store->setAfterPostHook([&](RowStore &s) {
            ++after;
            QCOMPARE(s.state(), RowStore::State::Browse);
        });
        m_store->appendRecord({QStringLiteral("A")});
        QCOMPARE(after, 1);
        m_store->post(); // browse: nothing to store
        m_store->edit();
        m_store->post(); // an unchanged edit is still a store
        QCOMPARE(before, 2);
        QCOMPARE(after, 2);
        {
            HooksDisabled off(*m_store);
            m_store->appendRecord({QStringLiteral("B")});
        }
        QCOMPARE(after, 2);
        QVERIFY(m_store->hooksEnabled());
    }

    void failingHooks()
    {
        m_store->appendRecord({QStringLiteral("A")});
        m_store->setBeforePostHook([](RowStore &) { throw AppError(QStringLiteral("no")); });
        m_store->edit();
        m_store->setValue(QStringLiteral("KOD"), QStringLiteral("X"));
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->post());
        QCOMPARE(m_store->state(), RowStore::State::Edit);
        QCOMPARE(m_store->valueAt(0, 0).toString(), QStringLiteral("X"));
        m_store->cancel();
        QCOMPARE(m_store->text(QStringLiteral("KOD")), QStringLiteral("A"));

        // A failing write after the store leaves the record stored.
        m_store->setBeforePostHook(nullptr);
        m_store->setAfterPostHook([](RowStore &) { throw AppError(QStringLiteral("disk")); });
        m_store->edit();
        m_store->setValue(QStringLiteral("KOD"), QStringLiteral("Y"));
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->post());
        QCOMPARE(m_store->state(), RowStore::State::Browse);
        QCOMPARE(m_store->text(QStringLiteral("KOD")), QStringLiteral("Y"));

        // A failing new-record default leaves no half-made record.
        m_store->setNewRecordHook([](RowStore &) { throw AppError(QStringLiteral("default")); });
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->append());
        QCOMPARE(m_store->recordCount(), 1);
        QCOMPARE(m_store->state(), RowStore::State::Browse);
        QCOMPARE(m_store->currentIndex(), 0);
    }

    void cancelAndRemoveKeepCurrentSensible()
    {
        for (const char *code : {"A", "B", "C"})
            m_store->appendRecord({QString::fromLatin1(code)});
        m_store->moveTo(1);
        m_store->insert();
        QCOMPARE(codes(*m_store), QStringList({QStringLiteral("A"), QString(), QStringLiteral("B"), QStringLiteral("C")}));
        m_store->cancel();
        QCOMPARE(m_store->currentIndex(), 1);
        QCOMPARE(m_store->text(QStringLiteral("KOD")), QStringLiteral("B"));

        m_store->append();
        m_store->cancel();
        QCOMPARE(m_store->currentIndex(), 2);

        // Moving on from an untouched new record: indexes after it shift back.
        m_store->moveTo(0);
        m_store->insert();
        m_store->moveTo(3);
        QCOMPARE(m_store->text(QStringLiteral("KOD")), QStringLiteral("C"));

        m_store->remove();
        QCOMPARE(codes(*m_store), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(m_store->currentIndex(), 1);
        m_store->first();
        m_store->edit();
        m_store->setValue(QStringLiteral("KOD"), QStringLiteral("Z"));
        m_store->remove(); // the edit is dropped with the record
        QCOMPARE(codes(*m_store), QStringList({QStringLiteral("B")}));
        m_store->remove();
        QCOMPARE(m_store->currentIndex(), -1);
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->remove());
    }

    void editOnEmptyStoreAppends()
    {
        m_store->edit();
        QCOMPARE(m_store->state(), RowStore::State::Insert);
        QCOMPARE(m_store->recordCount(), 1);
    }

    void fieldAccessErrors()
    {
        m_store->appendRecord({QStringLiteral("A")});
        QCOMPARE(m_store->text(QStringLiteral("kod")), QStringLiteral("A"));
        const auto error = thrownBy<AppError>([&] { m_store->value(QStringLiteral("YOK")); });
        QVERIFY2(error, "no error");
        QCOMPARE(error->message(), QStringLiteral("dxMemData1: Field 'YOK' not found"));
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->setValue(QStringLiteral("KOD"), QStringLiteral("B")));
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->addField(QStringLiteral("X"), FieldType::Text));
        m_store->close();
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->value(QStringLiteral("KOD")));
        QVERIFY_THROWS_EXCEPTION(AppError, m_store->append());
        m_store->open();
        QCOMPARE(m_store->recordCount(), 0);
    }

    void conversion_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fails");
        QTest::newRow("text cut to size") << "KOD" << QVariant(QStringLiteral("1234567")) << QVariant(QStringLiteral("12345")) << false;
        QTest::newRow("empty text is null") << "KOD" << QVariant(QString()) << QVariant() << false;
        QTest::newRow("amount from number") << "TUTAR" << QVariant(105.263157) << QVariant(105.263157) << false;
        QTest::newRow("amount from text") << "TUTAR" << QVariant(QStringLiteral("12.5")) << QVariant(12.5) << false;
        QTest::newRow("amount not a number") << "TUTAR" << QVariant(QStringLiteral("12,5x")) << QVariant() << true;
        QTest::newRow("empty amount is null") << "ORAN" << QVariant(QStringLiteral("")) << QVariant() << false;
        QTest::newRow("integer from text") << "ADET" << QVariant(QStringLiteral(" 42 ")) << QVariant(qlonglong(42)) << false;
        QTest::newRow("integer from fraction") << "ADET" << QVariant(1.5) << QVariant() << true;
        QTest::newRow("date drops time") << "TARIH" << QVariant(QDateTime(QDate(2024, 1, 31), QTime(13, 5))) << QVariant(QDate(2024, 1, 31)) << false;
        QTest::newRow("invalid date is null") << "TARIH" << QVariant(QDate()) << QVariant() << false;
        QTest::newRow("date not a date") << "TARIH" << QVariant(QStringLiteral("31.01.2024")) << QVariant() << true;
        QTest::newRow("date-time from date") << "ANI" << QVariant(QDate(2024, 1, 31)) << QVariant(QDate(2024, 1, 31).startOfDay()) << false;
        QTest::newRow("flag any case") << "Sec" << QVariant(QStringLiteral("TRUE")) << QVariant(true) << false;
        QTest::newRow("flag other word") << "Sec" << QVariant(QStringLiteral("Evet")) << QVariant() << true;
    }

    void conversion()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        QFETCH(bool, fails);
        m_store->append();
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(AppError, m_store->setValue(field, input));
            QVERIFY(m_store->value(field).isNull());
            return;
        }
        m_store->setValue(field, input);
        m_store->post();
        QCOMPARE(m_store->value(field), stored);
    }

    void disabledControlsEmitOneResetAtTheEnd()
    {
        QSignalSpy resets(m_store.get(), &RowStore::recordsReset);
        QSignalSpy changes(m_store.get(), &RowStore::recordChanged);
        QSignalSpy inserts(m_store.get(), &RowStore::recordInserted);
        {
            ControlsDisabled outer(*m_store);
            {
                ControlsDisabled inner(*m_store);
                m_store->appendRecord({QStringLiteral("A")});
            }
            m_store->appendRecord({QStringLiteral("B")});
            QVERIFY(m_store->controlsDisabled());
        }
        QCOMPARE(resets.count(), 1);
        QCOMPARE(changes.count(), 0);
        m_store->first();
        {
            ControlsDisabled readOnly(*m_store); // a writer that only reads resets no view
            m_store->first();
        }
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        m_store->appendRecord({QStringLiteral("C")});
        QCOMPARE(inserts.count(), 1);
    }

    void modelFollowsStore()
    {
        RowStoreModel model(*m_store,
                            {{QStringLiteral("Sec"), QStringLiteral("Seç")},
                             {QStringLiteral("KOD"), QStringLiteral("HESAP KODU")},
                             {QStringLiteral("TUTAR"), QStringLiteral("TUTAR")},
                             {QStringLiteral("TARIH"), QStringLiteral("Tarih")}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_store->appendRecord({QStringLiteral("A"), 1234.5, QVariant(), QVariant(), QDate(2024, 2, 29)});
        m_store->appendRecord({QStringLiteral("B")});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Seç"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), Formats::currency(1234.5));
        QCOMPARE(model.data(model.index(0, 3)).toString(), Formats::shortDate(QDate(2024, 2, 29)));
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // A cell edit moves the store to that record and leaves it in edit.
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("X")));
        QCOMPARE(m_store->currentIndex(), 0);
        QCOMPARE(m_store->state(), RowStore::State::Edit);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("X"));
        QVERIFY(model.setData(model.index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(m_store->valueAt(0, 0).toString(), QStringLiteral("X")); // posted by the move
        QCOMPARE(m_store->value(QStringLiteral("Sec")).toBool(), true);

        QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("abc")));
        QCOMPARE(m_errors.size(), 1);

        m_store->append();
        QCOMPARE(model.rowCount(), 3);
        m_store->cancel();
        QCOMPARE(model.rowCount(), 2);
        {
            ControlsDisabled off(*m_store);
            m_store->empty();
            m_store->appendRecord({QStringLiteral("Q")});
        }
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Q"));
        m_store->close();
        QCOMPARE(model.rowCount(), 0);
    }

private:
    std::unique_ptr<RowStore> m_store;
    QStringList m_errors;
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
