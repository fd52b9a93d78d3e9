#pragma once

#include <QString>

// The embedded engine's error texts in SQL Server's words, which the windows
// show and the tests expect ("Invalid object name 'X'.", a duplicate key, a
// NULL refused, a text too long, a locked database); any other text stays as
// the engine wrote it.
namespace EmbeddedErrors {

QString serverMessage(const QString &engineText);

} // namespace EmbeddedErrors
