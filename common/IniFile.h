#pragma once

#include "AnsiCodec.h"

#include <QDate>
#include <QString>

// A settings file in the classic profile format ([Section], Key=Value),
// with the behaviour programs on the desktop expect of it:
// - section and key names match without regard to case;
// - every call opens, reads or changes, and closes the file: nothing is cached;
// - a write changes one key in place and keeps every other line as it was;
// - a new file is ANSI (code page 1254); a file with a byte-order mark keeps it;
// - a refused write throws AppError("Unable to write to <path>: <reason>"),
//   the reason in Turkish ("Disk dolu" for a full disk).
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // A whole number (decimal, or hexadecimal after "0x"); anything else gives def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Yes when the value is a whole number other than 0; def when missing or no number.
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value) const;
    void writeInteger(const QString &section, const QString &key, int value) const;
    void writeBool(const QString &section, const QString &key, bool value) const; // "1" / "0"
    void writeDate(const QString &section, const QString &key, const QDate &date) const; // short date

    // The settings file of a program: its executable's path with ".INI" as extension.
    static QString besideExecutable(const QString &executablePath);

private:
    QString m_path;
};
