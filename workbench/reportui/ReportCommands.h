#pragma once

#include "PreparedReport.h"
#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace Report {

// The windows the report commands open; tests put their own in place.
class ReportWindows
{
public:
    virtual ~ReportWindows() = default;
    // The preview, modal.
    virtual void preview(PreparedReport report, QWidget *parent);
    // The designer on a template loaded from path (empty when the file was
    // missing; its save then asks for a name, proposing proposedName), modal.
    virtual void design(Template report, const QString &path, const QString &proposedName,
                        const QList<ReportDataset *> &datasets, QWidget *parent);
};

// The workbench's four report commands. Every command loads its template
// afresh from the file (a missing file is an empty report) and prepares it
// over the report datasets; a template that cannot be prepared shows the
// engine's message and opens nothing.
namespace ReportCommands {

// "Yazdır": the voucher list in the preview. False when the template could not be prepared.
bool print(const QString &templatePath, const QList<ReportDataset *> &datasets, QWidget *parent,
           ReportWindows *windows = nullptr);

// "Form Dizayn" and "Bilanço Dizayn": the designer on the template.
bool design(const QString &templatePath, const QList<ReportDataset *> &datasets, QWidget *parent,
            ReportWindows *windows = nullptr);

// "Bilanço Yazdır": the hour-glass cursor while build() runs (the balance
// sheet build), the default cursor again also when it throws (what it
// throws goes on to the caller), then the balance sheet in the preview.
bool printBalanceSheet(const std::function<void()> &build, const QString &templatePath,
                       const QList<ReportDataset *> &datasets, QWidget *parent, ReportWindows *windows = nullptr);

} // namespace ReportCommands
} // namespace Report
