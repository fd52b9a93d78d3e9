#include "ReportCommands.h"

#include "AppError.h"
#include "Fr3File.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "WaitCursor.h"

#include <QFileInfo>

#include <optional>

namespace Report {

void ReportWindows::preview(PreparedReport report, QWidget *parent)
{
    ReportPreview window(std::move(report), parent);
    window.exec();
}

void ReportWindows::design(Template report, const QString &path, const QString &proposedName,
                           const QList<ReportDataset *> &datasets, QWidget *parent)
{
    ReportDesigner window(std::move(report), path, datasets, parent);
    window.setProposedFileName(proposedName);
    window.exec();
}

namespace ReportCommands {
namespace {

ReportWindows &windowsOr(ReportWindows *windows)
{
    static ReportWindows standard;
    return windows ? *windows : standard;
}

struct Loaded {
    Template report;
    PreparedReport prepared;
    bool found = false; // the template file exists
};

// Loads and prepares; shows the message and returns nothing when that fails.
std::optional<Loaded> loadAndPrepare(const QString &templatePath, const QList<ReportDataset *> &datasets,
                                     QWidget *parent)
{
    Loaded loaded;
    try {
        loaded.report = Fr3File::load(templatePath, &loaded.found);
        loaded.prepared = Engine(loaded.report, datasets).prepare();
        return loaded;
    } catch (const AppError &e) {
        // A template can ask the engine to keep its failures quiet.
        if (!loaded.report.extra.contains({QStringLiteral("EngineOptions.SilentMode"), QStringLiteral("True")}))
            ErrorBox::show(e.message(), parent);
        return std::nullopt;
    }
}

} // namespace

bool print(const QString &templatePath, const QList<ReportDataset *> &datasets, QWidget *parent,
           ReportWindows *windows)
{
    auto loaded = loadAndPrepare(templatePath, datasets, parent);
    if (!loaded)
        return false;
    windowsOr(windows).preview(std::move(loaded->prepared), parent);
    return true;
}

bool design(const QString &templatePath, const QList<ReportDataset *> &datasets, QWidget *parent,
            ReportWindows *windows)
{
    auto loaded = loadAndPrepare(templatePath, datasets, parent);
    if (!loaded)
        return false;
    // Without a file the designer saves under a name the user gives.
    windowsOr(windows).design(std::move(loaded->report), loaded->found ? templatePath : QString(),
                              QFileInfo(templatePath).fileName(), datasets, parent);
    return true;
}

bool printBalanceSheet(const std::function<void()> &build, const QString &templatePath,
                       const QList<ReportDataset *> &datasets, QWidget *parent, ReportWindows *windows)
{
    {
        WaitCursor wait(WaitCursor::HourGlass);
        build();
    }
    return print(templatePath, datasets, parent, windows);
}

} // namespace ReportCommands
} // namespace Report
