#include "GridFile.h"

#include "TextFile.h"

#include <QFileInfo>

namespace GridFile {

void write(RowStore &store, const QString &path)
{
    if (!store.isOpen())
        return;
    QByteArray bytes;
    {
        ControlsDisabled quiet(store);
        bytes = content(store);
    }
    TextFile::writeAll(path, bytes);
}

void read(RowStore &store, const QString &path)
{
    readContent(store, TextFile::readAll(path), QFileInfo(path).fileName());
}

} // namespace GridFile
