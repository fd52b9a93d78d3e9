// A second process on the embedded host, for the tests of concurrent writers.
//   host_writer <folder> <database> post <rows>  each row in its own transaction that reads
//                                                before it writes, as a posting run does; prints
//                                                the voucher reference that each row took
//   host_writer <folder> <database> hold <ms>    holds a write transaction open; prints "held"
// Exits 1 with the message on standard error when a write fails.

#include "AppError.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "HostSql.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const int count = args.at(4).toInt();
    try {
        HostConnection host;
        host.open({QStringLiteral("sqlite:") + args.at(1), QStringLiteral("sa"), QString(), args.at(2)});
        if (args.at(3) == QLatin1String("hold")) {
            HostTransaction transaction(host);
            HostQuery(host, QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=HARREFDEGER WHERE HARREFMODUL='4'")).exec();
            std::printf("held\n");
            std::fflush(stdout);
            QThread::msleep(count);
            transaction.commit();
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            HostTransaction transaction(host);
            HostQuery(host, QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'")).exec().next();
            int reference = 0;
            {
                HostQuery step(host, HostSql::stepVoucherReference(host.engine()));
                step.exec().next();
                reference = step.integer(QStringLiteral("HARREFDEGER"));
            }
            transaction.commit();
            std::printf("%d\n", reference);
        }
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
