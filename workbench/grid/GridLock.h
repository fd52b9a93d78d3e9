#pragma once

#include <QString>

namespace GridFile {

// Held while a workbench has a company's grid file open. Each workbench keeps
// its own copy of the rows and the last save wins, so a second one on the same
// file, in this program or another beside it, could post a posted row again:
// it is refused. Where the lock file cannot be made (a folder that may not be
// written), nothing is held and nothing refused.
class Lock
{
public:
    // Throws AppError naming the company and period when another holds the file.
    Lock(const QString &gridFile, const QString &company, const QString &period);
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    static QString lockPath(const QString &gridFile);

private:
    int m_fd = -1;
};

} // namespace GridFile
