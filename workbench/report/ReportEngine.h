#pragma once

#include "PreparedReport.h"
#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QList>

// Lays a template out into pages over the report datasets.
namespace Report {

class Engine
{
public:
    // The datasets are looked up by their user names; they must outlive prepare().
    Engine(const Template &report, QList<ReportDataset *> datasets);

    // The moment that [Date] and [Time] show; now by default.
    void setStartTime(const QDateTime &moment) { m_start = moment; }

    // Prepares the report. A template naming a dataset that is not given, a
    // script, or an expression that cannot be compiled makes it fail with an
    // AppError listing every error found.
    PreparedReport prepare();

private:
    const Template &m_report;
    QList<ReportDataset *> m_datasets;
    QDateTime m_start = QDateTime::currentDateTime();
};

// The message a failed preparation shows: a heading and one line per error.
QString preparationMessage(const QStringList &errors);

} // namespace Report
