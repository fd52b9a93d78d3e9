#pragma once

#include <QFile>
#include <QString>

// A new program on its way in: written into a folder of its own (mode 0700,
// made beside the old program, so on the same file system), checked on the
// open file and moved into place from there. Nobody else can reach the new
// file between its check and its move, so what was checked is what is installed.
class StagedProgram
{
public:
    // Throws AppError("Cannot create file ...") when the folder cannot take it.
    StagedProgram(const QString &folder, const QString &fileName);
    // Removes whatever was not installed, and the private folder.
    ~StagedProgram();
    StagedProgram(const StagedProgram &) = delete;
    StagedProgram &operator=(const StagedProgram &) = delete;

    // The new file, open for reading and writing.
    QFile &file() { return m_file; }
    // Flushes the new file to disk; throws AppError ("Disk dolu" when it is full).
    void sync();

    // Whether this machine can start the new file: an ELF executable of this
    // machine's kind (as this program is one), or a script with a "#!" line.
    bool startable();

    // Copies the old program to backup unless backup exists already (an
    // earlier update's old program is kept), gives the new file the old one's
    // permissions, executable for whoever may read it (rwxr-xr-x when there
    // was none), and renames it over the old
    // one in one step, so the program is at every moment either the old one or
    // the new one. Throws AppError when it cannot; the old program is then untouched.
    void install(const QString &backup);

    QString targetPath() const;

private:
    void release();

    QString m_folder;
    QString m_name;
    QString m_privateName;
    int m_folderFd = -1;
    int m_privateFd = -1;
    int m_fd = -1;
    bool m_installed = false;
    QFile m_file;
};

// One update at a time per program: a lock on the file ".<name>.lock"
// beside it, held while an update runs. The lock file stays: removing it
// could part two updaters on two files.
class ProgramLock
{
public:
    // Create: throws AppError("Cannot create file <program> ...") when the
    // folder cannot take the lock file. OnlyIfThere: no lock file, no lock.
    enum class Open { Create, OnlyIfThere };
    ProgramLock(const QString &folder, const QString &fileName, Open open = Open::Create);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Takes the lock when no other updater holds it; true when held now.
    bool tryAcquire();
    bool held() const { return m_held; }

    // Removes the private folders that killed updates of the program left
    // beside it. Only while the lock is held: another updater's folder is in use.
    void removeLeftovers() const;

private:
    QString m_folder;
    QString m_name;
    int m_fd = -1;
    bool m_held = false;
};

// An I/O failure's message: "Disk dolu" for a full disk or quota, else the system's text.
QString ioFailureText(int error, const QString &fallback);
