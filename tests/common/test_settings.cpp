#include "AnsiCodec.h"
#include "AppError.h"
#include "ExpectThrow.h"
#include "Formats.h"
#include "IniFile.h"
#include "Protect.h"
#include "TextFile.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class SettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("KORVEN.INI")) const { return dir.filePath(name); }
    void put(const QByteArray &bytes, const QString &name = QStringLiteral("KORVEN.INI"))
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray bytes(const QString &name = QStringLiteral("KORVEN.INI")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void ansiRoundTripsTurkish()
    {
        const QString text = QStringLiteral("İŞLEM ğüşıöç ĞÜŞİÖÇ €");
        const QByteArray enc = Ansi::encode(text);
        QCOMPARE(enc.size(), text.size());
        QCOMPARE(enc.at(0), char(0xDD)); // İ
        QCOMPARE(Ansi::decode(enc), text);
        QCOMPARE(Ansi::encode(QStringLiteral("ā")), QByteArray("?"));
    }

    void byteOrderMarksDecideTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("encoding");
        QTest::newRow("ansi") << Ansi::encode(QStringLiteral("Dönem=2023")) << int(Ansi::Encoding::Ansi);
        QTest::newRow("utf8") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Dönem=2023").toUtf8() << int(Ansi::Encoding::Utf8Bom);
        QByteArray le("\xFF\xFE");
        for (QChar c : QStringLiteral("Dönem=2023")) {
            le.append(char(c.unicode() & 0xFF));
            le.append(char(c.unicode() >> 8));
        }
        QTest::newRow("utf16le") << le << int(Ansi::Encoding::Utf16LE);
    }
    void byteOrderMarksDecideTheEncoding()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, encoding);
        Ansi::Encoding found;
        QCOMPARE(Ansi::decodeFile(raw, &found), QStringLiteral("Dönem=2023"));
        QCOMPARE(int(found), encoding);
        QCOMPARE(Ansi::encodeFile(QStringLiteral("Dönem=2023"), found), raw);
    }

    void missingFileGivesDefaults()
    {
        const IniFile ini(path(QStringLiteral("none.ini")));
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Donem"), QStringLiteral("2023")), QStringLiteral("2023"));
        QCOMPARE(ini.readBool(QStringLiteral("KAYNAK"), QStringLiteral("YILTUFE"), false), false);
    }

    void namesMatchWithoutCase()
    {
        put("[kaynak]\r\nOzelKod=ABC\r\n");
        const IniFile ini(path());
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("OZELKOD"), QStringLiteral("EDF")), QStringLiteral("ABC"));
        ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("OZELKOD"), QStringLiteral("XYZ"));
        QCOMPARE(bytes(), QByteArray("[kaynak]\r\nOZELKOD=XYZ\r\n"));
    }

    void writeChangesOneKeyAndKeepsTheRest()
    {
        put("; kept comment\r\n[KAYNAK]\r\nSunucu=srv\r\nFirma=01\r\n\r\n[Other]\r\nx=1\r\n");
        const IniFile ini(path());
        ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QStringLiteral("02"));
        ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("Donem"), QStringLiteral("2024"));
        ini.writeString(QStringLiteral("Login"), QStringLiteral("LastLogin "), QStringLiteral("17.12.2026"));
        QCOMPARE(bytes(), QByteArray("; kept comment\r\n[KAYNAK]\r\nSunucu=srv\r\nFirma=02\r\nDonem=2024\r\n\r\n"
                                     "[Other]\r\nx=1\r\n\r\n[Login]\r\nLastLogin =17.12.2026\r\n"));
    }

    void newFileIsAnsiAndBomFileKeepsItsEncoding()
    {
        QFile::remove(path());
        const IniFile ini(path());
        ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("ACIKLAMA"), QStringLiteral("Enf. Düzeltme Fişi"));
        QCOMPARE(bytes(), QByteArray("[KAYNAK]\r\nACIKLAMA=") + Ansi::encode(QStringLiteral("Enf. Düzeltme Fişi")) + "\r\n");
        put(QByteArray("\xEF\xBB\xBF[KAYNAK]\r\nUnvan=Şirket\r\n").replace("Şirket", QStringLiteral("Şirket").toUtf8()));
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Unvan"), QString()), QStringLiteral("Şirket"));
        ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QStringLiteral("Ç1"));
        QVERIFY(bytes().startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes().contains(QStringLiteral("Firma=Ç1").toUtf8()));
    }

    void yesNoValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("2") << QByteArray("2") << true;
        QTest::newRow("-1") << QByteArray("-1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("text") << QByteArray("evet") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void yesNoValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, expected);
        put("[KAYNAK]\r\nYILTUFE=" + stored + "\r\n");
        QCOMPARE(IniFile(path()).readBool(QStringLiteral("KAYNAK"), QStringLiteral("YILTUFE"), false), expected);
    }

    void refusedWriteNamesTheFile()
    {
        // A folder that cannot hold the file: its parent is a plain file.
        put("x", QStringLiteral("plain"));
        const QString target = path(QStringLiteral("plain/KORVEN.INI"));
        const IniFile ini(target);
        const auto e = thrownBy<AppError>(
            [&] { ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QStringLiteral("02")); });
        QVERIFY2(e, "write was not refused");
        QCOMPARE(e->message(), QStringLiteral("Unable to write to ") + target + QStringLiteral(": Klasör bulunamadı"));
    }

    // A settings file the user may write, in a folder where he may not create
    // files (no temporary file beside it): written in place.
    void writableFileInALockedFolder()
    {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("locked")));
        const QString target = path(QStringLiteral("locked/KORVEN.INI"));
        put("[KAYNAK]\r\nFirma=01\r\n", QStringLiteral("locked/KORVEN.INI"));
        QFile::setPermissions(target, QFileDevice::Permissions(0x6666));
        QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                                  | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // Root may write anywhere: check the folder's rights as an ordinary user would meet them.
        const bool root = geteuid() == 0;
        if (root) {
            QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)); // the other user reaches the folder
            setfsuid(65534);
        }
        QString error;
        try {
            IniFile(target).writeString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QStringLiteral("02"));
            TextFile::removeLeftovers(target); // nothing to remove, and nothing refused
        } catch (const AppError &e) {
            error = e.message();
        }
        const bool created = QFile(path(QStringLiteral("locked/probe"))).open(QIODevice::WriteOnly);
        if (root)
            setfsuid(0);
        QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::Permissions(0x7755));
        QVERIFY2(!created, "the folder was not locked");
        QCOMPARE(error, QString());
        QCOMPARE(bytes(QStringLiteral("locked/KORVEN.INI")), QByteArray("[KAYNAK]\r\nFirma=02\r\n"));
    }

    // A value with line breaks (a company title from the host) stays one key.
    void lineBreaksInAValueBecomeBlanks()
    {
        put("[KAYNAK]\r\nFirma=01\r\n");
        const IniFile ini(path());
        ini.writeString(QStringLiteral("KAYNAK"), QStringLiteral("Unvan"), QStringLiteral("A.Ş.\r\n[Login]\rFirma=99\nSon"));
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Unvan"), QString()),
                 QStringLiteral("A.Ş.  [Login] Firma=99 Son"));
        QCOMPARE(ini.readString(QStringLiteral("KAYNAK"), QStringLiteral("Firma"), QString()), QStringLiteral("01"));
        QCOMPARE(bytes().count("\r\n"), 3);
    }

    void leftoverTemporariesAreRemoved()
    {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("left")));
        const QStringList gone{QStringLiteral("KORVEN.INI.a1B2c3"), QStringLiteral("KORVEN.INI.XyZabc"), QStringLiteral("KORVEN.INI.q9w8e7")};
        const QStringList kept{QStringLiteral("KORVEN.INI"), QStringLiteral("KORVEN.INI.backup"), QStringLiteral("KORVEN.INI.202412"),
                               QStringLiteral("KORVEN.INI.bak"), QStringLiteral("KORVEN.INI.a1B2c3d"), QStringLiteral("OTHER.INI.a1B2c3")};
        // Another KORVEN's write still running: its temporary file is just written.
        const QStringList running{QStringLiteral("KORVEN.INI.Zx81Qp")};
        for (const QString &name : gone + kept + running) {
            put("x", QStringLiteral("left/") + name);
            if (!running.contains(name)) {
                QFile f(path(QStringLiteral("left/") + name));
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-TextFile::kAbandonedAfterSeconds - 1),
                                      QFileDevice::FileModificationTime));
            }
        }
        TextFile::removeLeftovers(path(QStringLiteral("left/KORVEN.INI")));
        QStringList left = QDir(path(QStringLiteral("left"))).entryList(QDir::Files);
        QStringList expected = kept + running;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    void passwordIsNeverInClearText()
    {
        const QString secret = QStringLiteral("s3cr=t;Şifre");
        const QString stored = Protect::protect(secret);
        QVERIFY(!stored.contains(QStringLiteral("s3cr")));
        QCOMPARE(Protect::unprotect(stored).value_or(QString()), secret);
        QVERIFY(Protect::protect(secret) != stored); // a fresh nonce each time
        QCOMPARE(QFile::permissions(Protect::keyPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void foreignOrDamagedPasswordReadsAsNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("clear text") << QStringLiteral("sa123");
        QTest::newRow("damaged") << QStringLiteral("KP1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        QTest::newRow("garbage") << QStringLiteral("KP1:!!");
    }
    void foreignOrDamagedPasswordReadsAsNothing()
    {
        QFETCH(QString, stored);
        QVERIFY(!Protect::unprotect(stored).has_value());
    }

    void turkishFormatsUnderTheCLocale()
    {
        Formats::setLocaleForTesting(QLocale::c());
        if (QLocale::system().language() != QLocale::C)
            QSKIP("the machine has a locale of its own");
        QCOMPARE(Formats::shortDate(QDate(2026, 3, 5)), QStringLiteral("5.03.2026"));
        QCOMPARE(Formats::dateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), QStringLiteral("5.03.2026 14:07:09"));
        QCOMPARE(Formats::dateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), QStringLiteral("5.03.2026"));
        QCOMPARE(Formats::fixed(-12.5, 2), QStringLiteral("-12,50"));
        QCOMPARE(Formats::currency(-1234.5), QStringLiteral("-₺1.234,50"));
        QCOMPARE(Formats::currency(-0.001), QStringLiteral("₺0,00"));
        QCOMPARE(Formats::parseShortDate(QStringLiteral("05.03.2026")), QDate(2026, 3, 5));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
