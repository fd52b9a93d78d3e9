#include "GridFile.h"

#include "TextFile.h"

#include <QFileInfo>

namespace GridFile {

void write(RowStore &store, const QString &path)
{
    write(store, QStringList{path});
}

void write(RowStore &store, const QStringList &paths)
{
    if (!store.isOpen())
        return;
    QByteArray bytes;
    {
        ControlsDisabled quiet(store);
        bytes = content(store);
    }
    for (const QString &path : paths)
        TextFile::writeAll(path, bytes);
}

void read(RowStore &store, const QString &path)
{
    readContent(store, TextFile::readAll(path), QFileInfo(path).fileName());
}

} // namespace GridFile
