// Download of a 50 MB file from a loopback server: the updater's client
// against curl on the same transfer, and the memory the client keeps.
//
// Run: build with -DKORVEN_BUILD_BENCH=ON, then bench/updater/bench_quplin_download.
// The server is python3's http.server in a child process, so its buffers do not
// count toward this process's memory.

#include "Downloader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr qint64 kSize = 50LL * 1024 * 1024;

struct Fixture
{
    QTemporaryDir dir;
    QProcess server;
    QUrl url;
    bool ready = false;

    Fixture()
    {
        QFile f(dir.filePath(QStringLiteral("KORVEN")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131);
        for (qint64 i = 0; i < kSize / block.size(); ++i)
            f.write(block);
        f.close();
        const int port = 18000 + int(QCoreApplication::applicationPid() % 2000);
        server.setWorkingDirectory(dir.path());
        server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                                                 QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        if (!server.waitForStarted())
            return;
        for (int i = 0; i < 100 && !ready; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            ready = probe.waitForConnected(100);
            if (!ready)
                QThread::msleep(50);
        }
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/KORVEN").arg(port));
    }
    ~Fixture()
    {
        server.kill();
        server.waitForFinished();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_Curl(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ready || QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        state.SkipWithError("no server or no curl");
        return;
    }
    const QString out = f.dir.filePath(QStringLiteral("curl.out"));
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, f.url.toString()});
        curl.waitForFinished(-1);
        if (QFileInfo(out).size() != kSize)
            state.SkipWithError("curl transfer incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Downloader(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError("no server");
        return;
    }
    const long before = peakRssKb();
    Downloader http;
    const QString out = f.dir.filePath(QStringLiteral("quplin.out"));
    for (auto _ : state) {
        QFile file(out);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        http.get(f.url, &file);
        file.close();
        if (file.size() != kSize)
            state.SkipWithError("transfer incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
    state.counters["peak_rss_before_MB"] = double(before) / 1024.0;
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
    state.counters["peak_rss_growth_MB"] = double(peakRssKb() - before) / 1024.0;
}

} // namespace

BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Downloader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    fprintf(stderr, "peak RSS after making the file: %.1f MB\n", double(peakRssKb()) / 1024.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
