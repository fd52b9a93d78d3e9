#pragma once

#include "VoucherWriter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class HostConnection;

// The host's lines that carry a special code under a header of the
// workbench's own kind, read in one statement. A row counts as written only
// when the host holds its lines with their content: a reference and a line
// number alone are taken again by whoever writes next once a commit rolled back.
class HostLines
{
public:
    HostLines(HostConnection &host, const QString &specialCode);

    const QString &specialCode() const { return m_specialCode; }
    // Whether the host holds these lines, as written, under the reference at
    // their numbers plus firstLine.
    bool holds(qint32 reference, qint32 firstLine, const QList<VoucherWriter::Line> &lines) const;
    // The first pair of lines not yet claimed that posts the row, claimed:
    // its voucher number. One pair answers for one row only.
    std::optional<QString> claim(const AdjustmentRow &row);

    // What a row posts, as one text: rows with the same text write the same lines.
    static QString postingKey(const AdjustmentRow &row) { return pairKey(VoucherWriter::rowLines(row)); }

private:
    struct Stored
    {
        VoucherWriter::Line line;
        QDate posted; // MUHHARTAR
        QString voucherNumber;
    };
    using Place = QPair<qint32, qint32>;

    bool same(const Place &place, const VoucherWriter::Line &line) const;
    static QString pairKey(const std::array<VoucherWriter::Line, 2> &lines);
    void indexPairs();

    QString m_specialCode;
    QHash<Place, Stored> m_lines;
    QList<Place> m_order;
    bool m_indexed = false;
    QHash<QString, QList<Place>> m_free; // free pairs by what they post, first line first
};
