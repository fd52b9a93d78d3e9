#pragma once

#include <QString>

// The updater's settings file: what to fetch and which program to replace.
// Values are held narrowed to the ANSI code page, as they are written back.
struct UpdaterSettings
{
    QString link1;   // download address of the new executable
    QString link2;   // address of the message page
    QString exeFile; // program to replace and start, without folder or extension
    QString exeFileAsRead; // ExeFile before narrowing; differs where the code page lacks a letter
    // True when exeFile names a program only, never a place: not empty, no
    // folder of any system in it, not "." or "..".
    bool exeFileIsBareName() const;
    // The program's file name: exeFile and, on Windows, ".exe".
    QString programFileName() const;
    // Largest download taken, in MB (key MaxDownloadMB, read only: a deployment
    // sets it); 0 when the key holds no whole number above 0.
    int maxDownloadMB = kDefaultMaxDownloadMB;
    QString maxDownloadText; // the key's text, for the message that refuses it

    static constexpr int kDefaultMaxDownloadMB = 1024;
    qint64 maxDownloadBytes() const { return qint64(maxDownloadMB) * 1024 * 1024; }

    // Why an update cannot run with these settings, naming the key; null when it can.
    QString problem() const;

    static QString defaultLink1();
    static QString defaultLink2();

    // Reads section Guncelle; a missing file or key gives the defaults.
    static UpdaterSettings load(const QString &iniPath);
    // Writes Yazan, the three values and the window's position; throws
    // AppError("Unable to write to <path>") when the file cannot be written.
    void save(const QString &iniPath, int left, int top) const;
};
