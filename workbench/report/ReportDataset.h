#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a report reads of the program's data: a named table of records with
// typed fields and a current record. The report datasets of the workbench
// ("frxDBDataset1", "frxDBUNVAN", "frxABILANCO", "frPBILANCO") implement it.
class ReportDataset
{
public:
    enum class FieldType { Text, Integer, Float, Currency, Date, DateTime, Boolean };

    virtual ~ReportDataset() = default;

    // The name a template uses for this dataset.
    virtual QString userName() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual FieldType fieldType(int field) const = 0;
    virtual int rowCount() const = 0;
    // A null QVariant is an empty field.
    virtual QVariant value(int row, int field) const = 0;
    // The record that bands outside a data band see; -1 when there is none.
    virtual int currentRow() const = 0;
    // Called before a data band walks the records: a dataset that is being
    // edited stores (or drops) the pending edit here, as going to the first
    // record would.
    virtual void first() {}

    // Field names match without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const
    {
        const QStringList names = fieldNames();
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// A dataset held in memory: for sample data, tests and benchmarks.
class MemoryReportDataset : public ReportDataset
{
public:
    struct Field
    {
        QString name;
        FieldType type = FieldType::Text;
    };

    MemoryReportDataset(QString userName, QList<Field> fields)
        : m_userName(std::move(userName)), m_fields(std::move(fields))
    {
    }

    void appendRow(QVariantList values)
    {
        values.resize(m_fields.size());
        m_rows.append(std::move(values));
        m_current = int(m_rows.size()) - 1;
    }
    void clear()
    {
        m_rows.clear();
        m_current = -1;
    }
    void setCurrentRow(int row) { m_current = row; }

    QString userName() const override { return m_userName; }
    QStringList fieldNames() const override
    {
        QStringList names;
        for (const Field &f : m_fields)
            names.append(f.name);
        return names;
    }
    FieldType fieldType(int field) const override { return m_fields.at(field).type; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows.at(row).at(field); }
    int currentRow() const override { return m_current; }

private:
    QString m_userName;
    QList<Field> m_fields;
    QList<QVariantList> m_rows;
    int m_current = -1;
};
