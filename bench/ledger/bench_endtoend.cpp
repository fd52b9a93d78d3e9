// "Fiş Oluştur", "Kapatma Hesabı" and "[x]" through the real KORVEN
// (KORVEN_AUTOPOST with KORVEN_AUTOPOST_ALL): a fresh copy of the demo host,
// a grid file of n complete rows, each step timed from its start to the next
// step's start as the program marks them on its standard output. Against the
// floor: the same steps' statements, caught from the ledger runs on the
// bench's host fixture and replayed by posting_floor.py (one transaction per
// row, WAL + synchronous FULL). Rounds are interleaved (which side goes first
// alternates); printed are medians and ranges, each round's run/floor ratio,
// and time(4,000)/time(1,000).
//
// Usage: bench_ledger_endtoend [rounds] [rows...]   (default 5 rounds of 1,000 and 4,000 rows)

#include "AdjustmentRows.h"
#include "ClosingRun.h"
#include "DemoHost.h"
#include "GridFile.h"
#include "PostingFloor.h"
#include "PostingRun.h"
#include "RowStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

const QStringList kSteps = {QStringLiteral("Fiş Oluştur"), QStringLiteral("Kapatma Hesabı"), QStringLiteral("[x]"),
                            QStringLiteral("Son")};

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

void writeGrid(const QString &path, const QVector<AdjustmentRow> &rows, bool posted)
{
    RowStore store(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(store);
    store.open();
    for (const AdjustmentRow &r : rows)
        store.appendRecord({r.HESKOD, r.HESADI, r.TARIH, *r.TUTAR, *r.KATSAYI, *r.EDTUTAR, r.EDHESKOD, *r.AKTUTAR, r.BA,
                            r.EVRAKTAR, posted});
    GridFile::write(store, path);
}

// The bench's folders: the demo host as every round starts from it, the
// host KORVEN opens, its program folder (with the settings file) and its
// work folder (the grid files).
struct Place
{
    QTemporaryDir dir;
    QString ready = dir.filePath(QStringLiteral("host-ready"));
    QString host = dir.filePath(QStringLiteral("host"));
    QString bin = dir.filePath(QStringLiteral("bin"));
    QString work = dir.filePath(QStringLiteral("work"));
    QString exe = bin + QStringLiteral("/KORVEN");

    Place()
    {
        DemoHost::build(host);
        QDir().mkpath(bin);
        QDir().mkpath(work);
        QFile::copy(QStringLiteral(KORVEN_EXE), exe);
        QFile ini(bin + QStringLiteral("/KORVEN.INI"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[KAYNAK]\r\nSunucu=sqlite:%1\r\nKullanici=sa\r\nFirma=001\r\nDonem=2024\r\n"
                                 "MASTER=QAVRO_MASTERV8\r\n")
                      .arg(host)
                      .toLocal8Bit());
        ini.close();
        // The first login creates the index table: the rounds start from the host after it.
        clearWork(gridRows(1), true);
        run(true);
        copyFolder(host, ready);
    }

    void reset(const QVector<AdjustmentRow> &rows)
    {
        copyFolder(ready, host);
        clearWork(rows, false);
        QProcess::execute(QStringLiteral("sync"), {});
    }

    void clearWork(const QVector<AdjustmentRow> &rows, bool posted)
    {
        for (const QString &name : QDir(work).entryList(QDir::Files))
            QFile::remove(work + QLatin1Char('/') + name);
        QFile::copy(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/VEXU_ENFDEGER.SQL"), work + QStringLiteral("/VEXU_ENFDEGER.SQL"));
        writeGrid(work + QStringLiteral("/001_2024.vexu"), rows, posted);
    }

    // Each step's time in ms, in the order of kSteps but the last.
    std::vector<double> run(bool single)
    {
        QProcess p;
        p.setWorkingDirectory(work);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEN_AUTOPOST"), single ? QStringLiteral("1") : QStringLiteral("2"));
        env.insert(QStringLiteral("KORVEN_AUTOPOST_ALL"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QElapsedTimer clock;
        clock.start();
        std::map<QString, double> at;
        while (p.state() != QProcess::NotRunning || p.canReadLine()) {
            if (!p.canReadLine() && !p.waitForReadyRead(600000) && p.state() == QProcess::NotRunning && !p.canReadLine())
                break;
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                if (kSteps.contains(line))
                    at[line] = clock.nsecsElapsed() / 1e6;
            }
        }
        p.waitForFinished();
        const QByteArray errors = p.readAllStandardError();
        if (at.size() != size_t(kSteps.size()) || errors.contains("Hata:")) {
            std::fprintf(stderr, "KORVEN did not go through its steps: %s\n", errors.constData());
            std::exit(1);
        }
        std::vector<double> times;
        for (qsizetype i = 0; i + 1 < kSteps.size(); ++i)
            times.push_back(at[kSteps.at(i + 1)] - at[kSteps.at(i)]);
        return times;
    }
};

// The posting run's statements, then the closing run's, caught on the fixture.
struct Statements
{
    QString posting;
    QString both;
    int postingCount = 0;
};

Statements catchStatements(const Config &c, const QString &folder)
{
    PostingInputs in(QStringLiteral("bench-catch"), c);
    QJsonArray statements;
    {
        StatementCatcher catcher(in.f, statements);
        PostingRun(in.f.host, in.grid, in.wb, in.state).run();
    }
    Statements out;
    out.postingCount = int(statements.size());
    out.posting = folder + QStringLiteral("/%1-%2-post.json").arg(c.rows).arg(c.single);
    saveStatements(statements, out.posting);
    {
        StatementCatcher catcher(in.f, statements);
        ClosingRun(in.f.host, in.grid, in.wb, in.state).run();
    }
    out.both = folder + QStringLiteral("/%1-%2-close.json").arg(c.rows).arg(c.single);
    saveStatements(statements, out.both);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 4000};
    std::vector<Config> configs;
    for (bool single : {true, false})
        for (int n : sizes)
            configs.push_back({n, single});

    Place place;
    QTemporaryDir work;
    std::vector<Statements> files;
    for (const Config &c : configs)
        files.push_back(catchStatements(c, work.path()));

    // Per config: the three steps of KORVEN, the two floors, the two ratios.
    std::map<size_t, std::array<Series, 3>> program;
    std::map<size_t, std::array<Series, 2>> floor, ratio;
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < configs.size(); ++i) {
            const Config &c = configs[i];
            std::vector<double> p;
            double fp = 0, fc = 0;
            auto korven = [&] {
                place.reset(gridRows(c.rows));
                p = place.run(c.single);
            };
            auto floors = [&] {
                fp = floorRun(files[i].posting, false);
                fc = floorRun(files[i].both, false, files[i].postingCount);
            };
            if (r % 2 == 0) {
                korven();
                floors();
            } else {
                floors();
                korven();
            }
            for (int k = 0; k < 3; ++k)
                program[i][k].values.push_back(p[k]);
            floor[i][0].values.push_back(fp);
            floor[i][1].values.push_back(fc);
            ratio[i][0].values.push_back(p[0] / fp);
            ratio[i][1].values.push_back(p[1] / fc);
        }
    }

    std::printf("KORVEN end to end against the floor (its steps' statements alone, one transaction per row,\n"
                "WAL + synchronous FULL); %d interleaved rounds; ms as median [min–max]; ratio = KORVEN/floor per round\n\n",
                rounds);
    std::printf("%-15s %5s %-14s %24s %24s %20s\n", "mode", "rows", "step", "KORVEN", "floor", "KORVEN/floor");
    for (size_t i = 0; i < configs.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            std::printf("%-15s %5d %-14s %24s %24s %20s\n", qPrintable(configs[i].name()), configs[i].rows,
                        qPrintable(kSteps.at(k)), qPrintable(program[i][k].text(0)),
                        k < 2 ? qPrintable(floor[i][k].text(0)) : "-", k < 2 ? qPrintable(ratio[i][k].text(2)) : "-");
    }
    std::printf("\n");
    for (size_t i = 0; i + 1 < configs.size(); ++i) {
        if (configs[i].single != configs[i + 1].single)
            continue;
        const double scale = double(configs[i + 1].rows) / configs[i].rows;
        for (int k = 0; k < 3; ++k)
            std::printf("%s, %s: time(%d)/time(%d) KORVEN %.2f%s (rows ×%.0f)\n", qPrintable(configs[i].name()),
                        qPrintable(kSteps.at(k)), configs[i + 1].rows, configs[i].rows,
                        program[i + 1][k].median() / program[i][k].median(),
                        k < 2 ? qPrintable(QStringLiteral(", floor %1").arg(floor[i + 1][k].median() / floor[i][k].median(), 0, 'f', 2))
                              : "",
                        scale);
    }
    return 0;
}
