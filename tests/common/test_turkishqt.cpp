#include "IniFile.h"
#include "TurkishQt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

// Qt's own texts come out Turkish in a program started under the C locale,
// as on a bare machine or in CI.
class TurkishQtTest : public QObject
{
    Q_OBJECT

    static QString plain(QString text) { return text.remove(QLatin1Char('&')); }

    // A port on this machine that nothing listens on.
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

    // Starts a copy of a program in its folder under the C locale, without a
    // display, with its test switch set.
    static void start(QProcess &p, const QString &exe, const QString &switchName, const QString &switchValue)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LC_MONETARY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(switchName, switchValue);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QFileInfo(exe).path());
        p.start(exe, {});
    }

    // What prepare() says when something read the locale before it.
    static constexpr const char *kLateWarning = "the locale was read before";

private slots:
    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("Tamam");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("İptal");
        QTest::newRow("Save") << int(QDialogButtonBox::Save) << QStringLiteral("Kaydet");
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("Evet");
        QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("Hayır");
    }

    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
        QCOMPARE(plain(box.button(QDialogButtonBox::StandardButton(button))->text()), text);
    }

    void saveDialog()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Raporlar")));
        QFile file(dir.filePath(QStringLiteral("bilanco.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PD", 3) == 3);
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(9, 5)), QFileDevice::FileModificationTime));
        file.close();

        QFileDialog dialog(nullptr, QStringLiteral("Dışa Aktar"), dir.path(), QStringLiteral("PDF (*.pdf)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setViewMode(QFileDialog::Detail);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text().remove(QLatin1Char('&')),
                 QStringLiteral("Dosya adı:"));
        QCOMPARE(plain(dialog.findChild<QDialogButtonBox *>()->buttons().first()->text()), QStringLiteral("Kaydet"));

        auto *model = dialog.findChild<QFileSystemModel *>();
        QVERIFY(model);
        const QModelIndex root = model->index(dir.path());
        QTRY_COMPARE(model->rowCount(root), 2);
        const QModelIndex folder = model->index(dir.filePath(QStringLiteral("Raporlar")));
        const QModelIndex pdf = model->index(file.fileName());
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Boyut"));
        QCOMPARE(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("Klasör"));
        QCOMPARE(model->data(pdf.siblingAtColumn(1)).toString(), QStringLiteral("3 bayt"));
        // Dates as a Turkish desktop writes them, not "17 Dec 2026".
        QCOMPARE(model->data(pdf.siblingAtColumn(3)).toString(), QStringLiteral("17.12.2026 09:05"));
    }

    void networkErrors()
    {
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
        QCOMPARE(reply->errorString(), QStringLiteral("Bağlantı reddedildi"));
    }

    // Only Qt was told Turkish: the C library and the programs started later
    // keep the environment's locale.
    void environmentStaysTheUsers()
    {
        QCOMPARE(QByteArray(std::setlocale(LC_ALL, nullptr)), QByteArray("C"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_ALL"));
        QCOMPARE(QLocale::system().language(), QLocale::Turkish);
    }

    // The updater itself, as users start it: its error box on a refused download.
    void updaterSaysWhyInTurkish()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("QUPLIN"));
        QVERIFY(QFile::copy(QStringLiteral(QUPLIN_BINARY), exe));
        const IniFile ini(dir.filePath(QStringLiteral("QUPLIN.INI")));
        ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("Link1"),
                        QStringLiteral("http://127.0.0.1:%1/KORVEN").arg(closedPort()));
        ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("ExeFile"), QStringLiteral("KORVEN"));

        QProcess p;
        start(p, exe, QStringLiteral("QUPLIN_TEST_HOOK"), QStringLiteral("accept"));
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // The failed download leaves the updater open; its box is all this needs.
        // A box that never comes is told by the checks below, with the output.
        (void)QTest::qWaitFor([&] {
            err += p.readAllStandardError();
            return err.contains("box: ") && err.endsWith('\n');
        }, 20000);
        p.kill();
        p.waitForFinished();
        QVERIFY2(err.contains("Bağlantı reddedildi"), err.constData());
        QVERIFY2(!err.contains("Connection refused"), err.constData());
        QVERIFY2(!err.contains(kLateWarning), err.constData());
    }

    // The workbench sets Qt's locale before anything reads it: started to post
    // on a host that is not there, it fails its login and ends by itself.
    void workbenchReadsTheLocaleFirst()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("KORVEN"));
        QVERIFY(QFile::copy(QStringLiteral(KORVEN_BINARY), exe));
        // A host folder that is not there: the login fails at once.
        IniFile(dir.filePath(QStringLiteral("KORVEN.INI")))
            .writeString(QStringLiteral("KAYNAK"), QStringLiteral("Sunucu"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("yok")));
        QProcess p;
        start(p, exe, QStringLiteral("KORVEN_AUTOPOST"), QStringLiteral("1"));
        QVERIFY(p.waitForFinished(30000));
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("Hata: "), err.constData());
        QVERIFY2(!err.contains(kLateWarning), err.constData());
    }
};

int main(int argc, char *argv[])
{
    // The C locale, whatever the caller's.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LC_MONETARY"})
        qunsetenv(name);
    qputenv("LANG", "C");
    TurkishQt::prepare();
    QApplication app(argc, argv);
    TurkishQtTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_turkishqt.moc"
