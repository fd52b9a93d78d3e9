#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// Kinds of value a field holds. A null QVariant is an empty field.
enum class FieldType { Text, Integer, Float, Currency, Date, DateTime, Boolean };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // text fields: most characters kept (0 = no limit)
};

// An in-memory dataset: named, typed fields, records, one current record and
// the browse/edit/insert states of a database cursor. Values change only in
// edit or insert state and reach the records with post(); moving to another
// record stores a changed record and drops an unchanged new one first.
// Everything that fails throws AppError.
class RowStore : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    using Hook = std::function<void(RowStore &)>;

    explicit RowStore(QString name, QObject *parent = nullptr);
    ~RowStore() override;

    QString name() const { return m_name; }

    // Field layout; may change only while the store is closed.
    void addField(const QString &name, FieldType type, int size = 0);
    void setFields(const QList<FieldDef> &fields);
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // -1 when no field has this name (names match ignoring case).
    int fieldIndex(const QString &name) const;
    // Throws "<store>: Field '<name>' not found".
    int checkedFieldIndex(const QString &name) const;

    // Opening gives an empty store in browse state; closing drops every
    // record and any change not yet posted.
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Drops every record; the store stays open.
    void empty();

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }

    int recordCount() const { return int(m_records.size()); }
    bool isEmpty() const { return m_records.isEmpty(); }
    // 0-based; -1 when there is no record.
    int currentIndex() const { return m_current; }

    // Navigation: each first stores or drops a pending change (see above).
    void first();
    void last();
    void next();   // past the last record sets eof() and stays there
    void prior();  // before the first record sets bof() and stays there
    void moveTo(int index);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Edit the current record; on an empty store this appends one.
    void edit();
    // New record after the last one / before the current one; runs the new-record hook.
    void append();
    void insert();
    // Stores the pending change: before-post hook, keep, after-post hook.
    // Does nothing in browse state.
    void post();
    // Drops the pending change (and the new record when inserting).
    void cancel();
    // Deletes the current record (a new one is just dropped).
    void remove();
    // Posted if changed, dropped otherwise; what navigation does first.
    void checkBrowseMode();
    // Appends a record with these values in field order and posts it.
    void appendRecord(const QVariantList &values);
    // Appends a record whose values a reader already holds in the fields'
    // storage forms (as convert() gives them), in browse state, without the
    // new-record and post hooks and without making it current: loading a file.
    void appendLoaded(QVariantList values);

    // Current record's values (the edit buffer while editing).
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    QString text(const QString &field) const { return value(field).toString(); }
    // Needs edit or insert state. Converts to the field's type; a null
    // QVariant empties the field. Throws when the value does not fit the type.
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);

    // Any record's values, as a view sees them (the edit buffer for the current one).
    QVariant valueAt(int record, int field) const;

    // Converts a value to a field type's storage form; throws when it cannot.
    static QVariant convert(const FieldDef &field, const QVariant &value);

    // Display updates: while disabled the store emits nothing; enabling the
    // last level emits recordsReset() once when anything changed meanwhile.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Hooks run synchronously; what they throw reaches the caller.
    // New-record: runs in insert state; what it sets leaves the record unmodified.
    void setNewRecordHook(Hook hook) { m_onNewRecord = std::move(hook); }
    // Before-post: runs before a change is kept; throwing keeps the record in edit.
    void setBeforePostHook(Hook hook) { m_beforePost = std::move(hook); }
    // After-post: runs once the record is kept and the store is in browse state.
    void setAfterPostHook(Hook hook) { m_afterPost = std::move(hook); }
    // While hooks are disabled none of the three runs (a reader filling the store).
    void setHooksEnabled(bool enabled) { m_hooksEnabled = enabled; }
    bool hooksEnabled() const { return m_hooksEnabled; }

Q_SIGNALS:
    void recordsReset();
    void recordAboutToBeInserted(int record);
    void recordInserted(int record);
    void recordAboutToBeRemoved(int record);
    void recordRemoved(int record);
    void recordChanged(int record);
    void currentChanged(int record);
    void stateChanged(RowStore::State state);

private:
    // True while display updates are suspended (and notes that something changed).
    bool quiet();
    void checkOpen() const;
    void checkEditing() const;
    void beginNew(int at);
    void setCurrent(int index);
    void setState(State state);
    void runHook(const Hook &hook);
    QVariantList blankRecord() const;

    QString m_name;
    QList<FieldDef> m_fields;
    QList<QVariantList> m_records;
    QVariantList m_buffer; // the current record while editing
    int m_current = -1;
    State m_state = State::Inactive;
    bool m_modified = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    bool m_changedWhileDisabled = false;
    bool m_hooksEnabled = true;
    Hook m_onNewRecord;
    Hook m_beforePost;
    Hook m_afterPost;
};

// Suspends a store's display updates for a scope.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(RowStore &store) : m_store(store) { m_store.disableControls(); }
    ~ControlsDisabled() { m_store.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    RowStore &m_store;
};

// Turns a store's hooks off for a scope and restores what was there.
class HooksDisabled
{
public:
    explicit HooksDisabled(RowStore &store) : m_store(store), m_was(store.hooksEnabled()) { m_store.setHooksEnabled(false); }
    ~HooksDisabled() { m_store.setHooksEnabled(m_was); }
    HooksDisabled(const HooksDisabled &) = delete;
    HooksDisabled &operator=(const HooksDisabled &) = delete;

private:
    RowStore &m_store;
    bool m_was;
};
