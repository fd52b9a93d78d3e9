#pragma once

#include "AnsiCodec.h"
#include "AppError.h"

#include <QByteArray>
#include <QString>

// Whole-file reads and writes. A write goes to a temporary file beside the
// target that replaces it only once every byte is on disk, so neither a
// crash nor a full disk leaves half a file behind.
namespace TextFile {

// A file that could not be written: the message names the file and says why.
class WriteError : public AppError
{
public:
    WriteError(const QString &path, int error);
    // Why, in the user's words: "Disk dolu" for a full disk or quota.
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// The reason of a failed write for the system's error number.
QString reasonText(int error);

// Throws AppError when the file cannot be read, also half-way.
QByteArray readAll(const QString &path);

// Replaces the file whole: a temporary beside it is written, flushed and
// synced, then renamed over it, and the folder synced. On any failure the old
// file stays as it was, the temporary is removed and WriteError is thrown.
void writeAll(const QString &path, const QByteArray &bytes);
// The same for a file that its owner alone may read (a new file gets mode 0600).
void writePrivate(const QString &path, const QByteArray &bytes);
// A copy is a whole write of what was read whole: never a cut copy.
void copy(const QString &from, const QString &to);

// Writes bytes over the start of the file, in place, and syncs them; a
// missing file is created (and its folder synced). For records kept at one
// size, whose sync must not journal a size change. A file this call created
// and could not fill is removed. Throws WriteError.
void overwrite(const QString &path, const QByteArray &bytes);

// Syncs the folder that holds path, so that a rename or creation in it
// survives a power cut. Throws WriteError naming path.
void syncFolder(const QString &path);

// Syncs an open folder; returns why that failed, else 0. A file system that
// cannot sync a folder keeps its renames in order itself: 0 there too.
int folderSyncError(int folderFd);

// Writes a new file beside path ("<name>.XXXXXX") and renames it over path,
// so whatever path held (a file of another user, a link planted to one) is
// replaced, never followed or written into. Where the folder takes no new
// file nothing is written: there is no writing in place. Throws AppError
// ("Cannot create file \"<path>\". <reason>").
void replaceAll(const QString &path, const QByteArray &bytes);

// Removes the temporary files that a write killed half-way left beside the
// target ("<name>.XXXXXX"), once they are abandoned.
void removeLeftovers(const QString &target);

// Whether a temporary file was last written long enough ago that no write
// still running, in this program or another started beside it, can own it.
bool abandoned(const QString &path);
constexpr int kAbandonedAfterSeconds = 600;

} // namespace TextFile
