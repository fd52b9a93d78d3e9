#include "AdjustmentRows.h"
#include "AppError.h"
#include "DemoHost.h"
#include "FakeEnvironment.h"
#include "Program.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "IniFile.h"
#include "LedgerRowStores.h"
#include "Menuler.h"
#include "Protect.h"
#include "RowStore.h"
#include "RunRecords.h"
#include "SmallDisk.h"
#include "Workbench.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

#include <sys/fsuid.h>

// Every file the workbench replaces, written on a file system that is really
// full: the old file stays whole, no temporary is left, and the error names
// the file and says "Disk dolu". Then KORVEN itself, posting with its grid
// folder on a nearly full disk.
class FullDiskTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString oldCwd;
    std::unique_ptr<Workbench> wb;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void writersKeepTheOldFile_data();
    void writersKeepTheOldFile();
    void postingStopsWhenAFileCannotBeStored_data();
    void postingStopsWhenAFileCannotBeStored();
};

namespace {

const QString kGrid = QStringLiteral("01_2024.vexu");

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void fillRows(RowStore &rows, const QString &prefix, int count, bool posted = false)
{
    AdjustmentRows::define(rows);
    rows.open();
    for (int k = 0; k < count; ++k)
        rows.appendRecord({QStringLiteral("%1.%2").arg(prefix).arg(k), QStringLiteral("Hesap %1").arg(k), QDate(2024, 1, 15),
                           1000.0, 1.1, 1100.0 + k, QStringLiteral("698"), 100.0 + k,
                           k % 2 ? QStringLiteral("A") : QStringLiteral("B"), QDate(2024, 12, 31), posted});
}

// One writer of the workbench: the file it replaces (present beforehand with
// `old`, absent when `old` is empty), the name its error gives, and the write.
struct Writer
{
    QString file;
    QString named;
    QByteArray old;
    std::function<void(SmallDisk &)> prepare;
    std::function<void(SmallDisk &)> write;
};

struct Grid
{
    HostConnection host;
    FakeEnvironment env{host};
    RowStore rows{QStringLiteral("dxMemData1")};
    GridHandlers handlers{rows, env};
    Grid(int count)
    {
        fillRows(rows, QStringLiteral("150"), count);
        handlers.install();
    }
};

QByteArray gridBytes(int count)
{
    RowStore rows(QStringLiteral("dxMemData1"));
    fillRows(rows, QStringLiteral("150"), count);
    return GridFile::content(rows);
}

QMap<QString, Writer> writers(Workbench &workbench)
{
    QMap<QString, Writer> w;
    // The store that a posting run makes of its flags.
    w[QStringLiteral("grid file")] = {kGrid, kGrid, gridBytes(3), {}, [](SmallDisk &) {
                                          Grid grid(3);
                                          RowStoreGrid posted(grid.rows, {});
                                          posted.setPosted(0, true);
                                          posted.storeCurrent();
                                      }};
    w[QStringLiteral("FISDATA")] = {QStringLiteral("FISDATA.vexu"), QStringLiteral("FISDATA.vexu"), gridBytes(2), {},
                                    [](SmallDisk &) {
                                        Grid grid(3);
                                        grid.handlers.writeGridFile(GridHandlers::fisDataFileName());
                                    }};
    // A grid file read in part is copied beside itself before anything else.
    w[QStringLiteral("backup of a damaged grid file")] = {
        QStringLiteral("01_2024.vexu.bak"), QStringLiteral("01_2024.vexu.bak"), "an earlier backup\r\n",
        [](SmallDisk &disk) { QVERIFY(put(disk.path(kGrid), gridBytes(3) + "150.9\tHesap\tnot a date\r\n")); },
        [](SmallDisk &) {
            Grid grid(0);
            try {
                grid.handlers.readGridFile(kGrid);
            } catch (...) {
                // The damaged file is still held back from the stores.
                QCOMPARE(grid.handlers.heldBackFile(), kGrid);
                throw;
            }
        }};
    w[QStringLiteral("posting journal")] = {QStringLiteral("01_2024.vexu.fis"), QStringLiteral("01_2024.vexu.fis"), {}, {},
                                            [](SmallDisk &) {
                                                RunRecords::Journal(RunRecords::intentPath(kGrid))
                                                    .append({0, AdjustmentRow{}, 7, 1, QStringLiteral("EDF1"), QStringLiteral("EDF")});
                                            }};
    w[QStringLiteral("closing mark")] = {QStringLiteral("01_2024.vexu.kapatma"), QStringLiteral("01_2024.vexu.kapatma"),
                                         "3\t9\nold key\n", {}, [](SmallDisk &) {
                                             RunRecords::writeClosed(RunRecords::closedPath(kGrid),
                                                                     {{10, 11}, 4, {QStringLiteral("a"), QStringLiteral("b")}, {}, {}});
                                         }};
    w[QStringLiteral("operation log")] = {QStringLiteral("KORVEN.LOG"), QStringLiteral("KORVEN.LOG"),
                                          "\xDDŞLEM LOGLARI\r\n\r\nA\xE7\xFDl\xFD\xFE: 1\r\n", {}, [&workbench](SmallDisk &) {
                                              workbench.workbenchWindow().Memo1->setPlainText(QStringLiteral("İŞLEM LOGLARI\n\nyeni satır"));
                                              workbench.workbenchWindow().saveLog();
                                          }};
    w[QStringLiteral("settings file")] = {QStringLiteral("KORVEN.INI"), QStringLiteral("KORVEN.INI"),
                                          "[KAYNAK]\r\nFirma=01\r\nDonem=2024\r\n", {}, [](SmallDisk &disk) {
                                              IniFile(disk.path(QStringLiteral("KORVEN.INI")))
                                                  .writeString(QStringLiteral("KAYNAK"), QStringLiteral("OZELKOD"), QStringLiteral("EDF"));
                                          }};
    // A folder that takes no new file, the file itself writable: written in
    // place, growing past its page on a full disk.
    w[QStringLiteral("settings file in a locked folder")] = {
        QStringLiteral("locked/KORVEN.INI"), QStringLiteral("KORVEN.INI"),
        "[KAYNAK]\r\nFirma=01\r\nUnvan=" + QByteArray(4060, 'U') + "\r\n",
        [](SmallDisk &disk) { QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("locked"))); },
        [](SmallDisk &disk) {
            // Root may write anywhere: the folder's rights as an ordinary user meets them.
            const QString folder = disk.path(QStringLiteral("locked"));
            QFile::setPermissions(QFileInfo(disk.path()).absolutePath(), QFileDevice::Permissions(0x7755));
            QFile::setPermissions(folder + QStringLiteral("/KORVEN.INI"), QFileDevice::Permissions(0x6666));
            QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
            setfsuid(65534);
            auto back = qScopeGuard([] { setfsuid(0); });
            QVERIFY(!QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly));
            IniFile(folder + QStringLiteral("/KORVEN.INI"))
                .writeString(QStringLiteral("KAYNAK"), QStringLiteral("OZELKOD"), QStringLiteral("EDF"));
        }};
    // The key is made once, by the first password stored.
    w[QStringLiteral("key file")] = {QStringLiteral("korven/user.key"), QStringLiteral("user.key"), {},
                                     [](SmallDisk &disk) { QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("korven"))); },
                                     [](SmallDisk &) { Protect::protect(QStringLiteral("gizli")); }};
    return w;
}

} // namespace

void FullDiskTest::initTestCase()
{
    oldCwd = QDir::currentPath();
    Program::setSettingsPathForTesting(dir.filePath(QStringLiteral("KORVEN.INI")));
    ErrorBox::setSink([](const QString &m) { qWarning("error box: %s", qPrintable(m)); });
    wb = std::make_unique<Workbench>();
}

void FullDiskTest::cleanupTestCase()
{
    wb.reset();
    QDir::setCurrent(oldCwd);
}

void FullDiskTest::writersKeepTheOldFile_data()
{
    QTest::addColumn<QString>("writer");
    for (const QString &name : writers(*wb).keys())
        QTest::newRow(qPrintable(name)) << name;
}

void FullDiskTest::writersKeepTheOldFile()
{
    QFETCH(QString, writer);
    const Writer w = writers(*wb).value(writer);
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    QDir::setCurrent(disk.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
    auto restore = qScopeGuard([&] {
        qunsetenv("XDG_CONFIG_HOME");
        QDir::setCurrent(oldCwd);
    });
    if (w.prepare)
        w.prepare(disk);
    if (!w.old.isEmpty())
        QVERIFY(put(disk.path(w.file), w.old));
    const QStringList before = disk.files();
    QVERIFY(disk.fill());

    QString message;
    try {
        w.write(disk);
    } catch (const AppError &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(w.named) && message.contains(QStringLiteral("Disk dolu")), qPrintable(message));
    QCOMPARE(bytesOf(disk.path(w.file)), w.old);
    QCOMPARE(QFile::exists(disk.path(w.file)), !w.old.isEmpty());
    QCOMPARE(disk.files(), before);
    QCOMPARE(QDir(disk.path(QStringLiteral("korven"))).entryList(QDir::Files | QDir::Hidden), QStringList());

    // With room again the same write goes through: the failure was the full disk's.
    disk.release();
    w.write(disk);
    QVERIFY(QFile::exists(disk.path(w.file)));
    QVERIFY(bytesOf(disk.path(w.file)) != w.old);
}

void FullDiskTest::postingStopsWhenAFileCannotBeStored_data()
{
    QTest::addColumn<int>("pagesLeft");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("posted"); // rows the first run commits
    QTest::addColumn<QString>("left"); // what stays beside the grid files
    // No room for the run's journal: it stops before its first commit.
    QTest::newRow("journal") << 1 << QStringLiteral("001_2024.vexu.fis") << 0 << QString();
    // Room for the journal's first block alone: every row commits, the store of
    // the flags at the run's end finds the disk full, and the journal keeps them.
    QTest::newRow("grid file") << 16 << QStringLiteral("001_2024.vexu") << 16 << QStringLiteral(" 001_2024.vexu.fis");
}

void FullDiskTest::postingStopsWhenAFileCannotBeStored()
{
    QFETCH(int, pagesLeft);
    QFETCH(QString, failing);
    QFETCH(int, posted);
    QFETCH(QString, left);
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    // The executable and its settings file on the ordinary disk, the current directory (grid files, log) on the small one.
    const QTemporaryDir own(dir.filePath(QStringLiteral("case-XXXXXX")));
    const QString host = own.filePath(QStringLiteral("host"));
    QVERIFY(QDir(own.path()).mkpath(QStringLiteral("host")));
    DemoHost::build(host);
    const QString exe = own.filePath(QStringLiteral("KORVEN"));
    QVERIFY(QFile::copy(QStringLiteral(KORVEN_EXE), exe));
    QVERIFY(put(own.filePath(QStringLiteral("KORVEN.INI")),
                QStringLiteral("[KAYNAK]\r\nSunucu=sqlite:%1\r\nKullanici=sa\r\nFirma=001\r\nDonem=2024\r\nMASTER=QAVRO_MASTERV8\r\n")
                    .arg(host)
                    .toLocal8Bit()));
    QVERIFY(QFile::copy(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/VEXU_ENFDEGER.SQL"), disk.path(QStringLiteral("VEXU_ENFDEGER.SQL"))));
    const int count = 16;
    RowStore rows(QStringLiteral("dxMemData1"));
    fillRows(rows, QStringLiteral("770"), count);
    const QByteArray grid = GridFile::content(rows);
    QVERIFY(put(disk.path(QStringLiteral("001_2024.vexu")), grid));
    QVERIFY(put(disk.path(QStringLiteral("FISDATA.vexu")), grid));

    auto start = [&](QProcess &p) {
        p.setWorkingDirectory(disk.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEN_AUTOPOST"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), own.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        return p.waitForStarted();
    };
    auto linesOn = [&](const QString &account) {
        int n = -1;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("full-disk-check"));
            c.setDatabaseName(host + QStringLiteral("/QAVRO_001_2024.sqlite"));
            c.open();
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='%1'").arg(account)) && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("full-disk-check"));
        return n;
    };

    QVERIFY(disk.fill(pagesLeft));
    {
        QProcess p;
        QVERIFY(start(p));
        QByteArray errors;
        p.setReadChannel(QProcess::StandardError);
        QDeadlineTimer deadline(120000);
        while (!errors.contains("Hata: ") && p.state() == QProcess::Running && !deadline.hasExpired())
            if (p.waitForReadyRead(1000))
                errors += p.readAllStandardError();
        // A failed store cancels the workbench's close too; what it says after that is no longer waited for.
        p.waitForFinished(3000);
        p.kill();
        p.waitForFinished(10000);
        errors += p.readAllStandardError();
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(errors);
        QVERIFY2(error.contains(QStringLiteral("Hata: \"%1\" dosyası yazılamadı: Disk dolu").arg(failing)), qPrintable(error + out));
        QVERIFY2(!out.contains(QStringLiteral("İşlem Tamamlandı")), qPrintable(out));
    }
    QCOMPARE(bytesOf(disk.path(QStringLiteral("001_2024.vexu"))), grid);
    QCOMPARE(bytesOf(disk.path(QStringLiteral("FISDATA.vexu"))), grid);
    // The log is written where it finds room; no other file is left behind.
    QStringList files = disk.files();
    files.removeAll(QStringLiteral("KORVEN.LOG"));
    QCOMPARE(files.join(QLatin1Char(' ')),
             QStringLiteral("001_2024.vexu%1 001_2024.vexu.lock FISDATA.vexu VEXU_ENFDEGER.SQL").arg(left));
    for (int k = 0; k < count; ++k)
        QCOMPARE(linesOn(QStringLiteral("770.%1").arg(k)), k < posted ? 1 : 0);

    // With room again the next run recognises the rows it committed and posts the others once.
    disk.release();
    {
        QProcess p;
        QVERIFY(start(p));
        QVERIFY(p.waitForFinished(120000));
        const QString error = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(!error.contains(QStringLiteral("Hata: ")), qPrintable(error));
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(QStringLiteral("İşlem Tamamlandı!")));
    }
    for (int k = 0; k < count; ++k)
        QCOMPARE(linesOn(QStringLiteral("770.%1").arg(k)), 1);
    RowStore after(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(after);
    after.open();
    GridFile::read(after, disk.path(QStringLiteral("001_2024.vexu")));
    QCOMPARE(after.recordCount(), count);
    for (int k = 0; k < count; ++k)
        QVERIFY(after.valueAt(k, after.fieldIndex(AdjustmentRows::Sec)).toBool());
}

QTEST_MAIN(FullDiskTest)
#include "test_full_disk.moc"
