#pragma once

// One X11 call of the spreadsheet export, open to the tests that watch the
// same windows. Only where the export is built with XTest.
#include <QList>

#include <X11/Xlib.h>

namespace ExcelExport {

// A window's property as its 32-bit items (they come as long), empty when missing.
QList<unsigned long> windowProperty(Display *display, Window w, Atom name, Atom type);

} // namespace ExcelExport
