#pragma once

// Qt's own texts (standard buttons, file dialogs, network errors) in Turkish,
// like every caption of both programs, whatever the system locale.
namespace TurkishQt {

// The first thing main does: Qt reads the locale once, the first time anything
// asks for it (a resource file does), and keeps it; when that came first, a
// warning says so. The translations are installed as the application object
// is made. Under the C/POSIX locale Qt's system locale reads as Turkish, so
// that the file dialog's dates, sizes and file kinds come out Turkish as well;
// the C library keeps the environment's locale.
void prepare();

// Installs Qt's Turkish catalogue and the texts that it lacks. False when the
// catalogue is not installed (the texts it lacks are installed all the same).
bool install();

} // namespace TurkishQt
