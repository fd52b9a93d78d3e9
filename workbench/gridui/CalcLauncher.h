#pragma once

#include <QStringList>

namespace ExcelExport {

// Starts LibreOffice Calc through the first of its launchers on the path,
// extraArguments after its own; false when none could be started. *pid is
// set only when one was.
bool startCalc(const QStringList &extraArguments, qint64 *pid);

} // namespace ExcelExport
