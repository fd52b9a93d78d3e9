#include "IniFile.h"

#include "AppError.h"
#include "Formats.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Lines
{
    QStringList lines;
    Ansi::Encoding encoding = Ansi::Encoding::Ansi;
};

Lines load(const QString &path)
{
    Lines out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString text = Ansi::decodeFile(f.readAll(), &out.encoding);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.lines = text.split(QLatin1Char('\n'));
    if (!out.lines.isEmpty() && out.lines.last().isEmpty())
        out.lines.removeLast();
    return out;
}

// "[Name]" → "Name"; anything else → null.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index of the key's line inside the section, or -1. Sets the section's
// start (header line) and end (one past its last line with content).
int findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionAt, int *sectionEnd)
{
    *sectionAt = -1;
    *sectionEnd = -1;
    bool inside = false;
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            if (inside)
                break;
            inside = sameName(name, section);
            if (inside) {
                *sectionAt = i;
                *sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!lines[i].trimmed().isEmpty())
            *sectionEnd = i + 1;
        const int eq = lines[i].indexOf(QLatin1Char('='));
        if (found < 0 && eq > 0 && !lines[i].trimmed().startsWith(QLatin1Char(';')) && sameName(lines[i].left(eq), key))
            found = i;
    }
    return found;
}

QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Lines f = load(m_path);
    int at = 0, end = 0;
    const int i = findKey(f.lines, section, key, &at, &end);
    if (i < 0)
        return def;
    const QString &line = f.lines[i];
    return unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1));
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    QString v = readString(section, key, QString()).trimmed();
    bool ok = false;
    int n = 0;
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(QLatin1Char('$')))
        n = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    Lines f = load(m_path);
    int at = 0, end = 0;
    const int i = findKey(f.lines, section, key, &at, &end);
    // A line break would start new keys or sections of its own.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key + QLatin1Char('=') + flat;
    if (i >= 0) {
        f.lines[i] = entry;
    } else if (at >= 0) {
        f.lines.insert(end, entry);
    } else {
        if (!f.lines.isEmpty() && !f.lines.last().trimmed().isEmpty())
            f.lines.append(QString());
        f.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        f.lines.append(entry);
    }
    const QString text = f.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    try {
        TextFile::writeAll(m_path, Ansi::encodeFile(text, f.encoding));
    } catch (const TextFile::WriteError &e) {
        throw AppError(QStringLiteral("Unable to write to %1: %2").arg(QDir::toNativeSeparators(m_path), e.reason()));
    }
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &date) const
{
    writeString(section, key, Formats::shortDate(date));
}

QString IniFile::besideExecutable(const QString &executablePath)
{
    const QFileInfo fi(executablePath);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".INI"));
}
