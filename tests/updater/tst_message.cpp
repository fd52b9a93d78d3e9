#include "AppError.h"
#include "Notice.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <unistd.h>

// Drives the message window while it is open (modal) and closes it.
class MessageWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shownAndSaved_data();
    void shownAndSaved();
    void typedTextIsSaved();
    void eachPressFetchesAnew();
    void redirects_data();
    void redirects();
    void httpsPageRedirectedToPlainHttpIsRefused();
    void failedFetch_data();
    void failedFetch();
    void changeLogIsNeverWrittenThroughALink_data();
    void changeLogIsNeverWrittenThroughALink();
    void longPageIsCutWithANote_data();
    void longPageIsCutWithANote();

private:
    // Opens the window through "Gelen Mesaj"; act runs while it is open.
    void press(const std::function<void(TForm2 *)> &act = {});
    void makeWindow(const QUrl &link2);
    QString changeLog() const { return m_dir->filePath(QStringLiteral("ChangeLog.txt")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuncelle1> m_window;
    TForm2 *m_form = nullptr;
    QString m_shown;
    QPoint m_shownAt;
    QString m_startDir;
    QStringList m_errors;
};

void MessageWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_errors.clear();
    ErrorBox::setSink([this](const QString &m) { m_errors.append(m); });
}

void MessageWindowTest::cleanup()
{
    QCOMPARE(m_errors, QStringList());
    m_window.reset();
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void MessageWindowTest::makeWindow(const QUrl &link2)
{
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("QUPLIN.INI")),
                      "[Guncelle]\r\nLink2=" + link2.toEncoded() + "\r\n"));
    UpdaterEnvironment env = UpdaterEnvironment::forExecutable(m_dir->filePath(QStringLiteral("QUPLIN")));
    m_window = std::make_unique<TGuncelle1>(env);
    m_form = new TForm2(m_window.get());
    m_window->setMessageWindow(m_form);
    m_window->findChild<QTimer *>(QStringLiteral("Timer2"))->stop(); // no update behind these tests
    m_window->show();
}

void MessageWindowTest::press(const std::function<void(TForm2 *)> &act)
{
    // The page is fetched before the window opens; act once it is up.
    bool opened = false;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_form->isVisible())
            return;
        poll.stop();
        opened = true;
        m_shown = m_form->text();
        m_shownAt = m_form->pos();
        if (act)
            act(m_form);
        m_form->close();
    });
    poll.start();
    QTest::mouseClick(m_window->findChild<QWidget *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    QVERIFY(opened);
}

void MessageWindowTest::shownAndSaved_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("page in code page 1254")
        << 200 << QByteArray("G\xfcncelleme: \xdd\xfe\xf0\r\nYeni s\xfcr\xfcm") << "Güncelleme: İşğ\nYeni sürüm"
        << QByteArray("G\xfcncelleme: \xdd\xfe\xf0\r\nYeni s\xfcr\xfcm");
    QTest::newRow("page in UTF-8 read as code page 1254")
        << 200 << QByteArray("d\xc3\xbc\xc4\x9fme") << "dÃ¼ÄŸme" << QByteArray("d\xc3\xbc\xc4\x9fme");
    QTest::newRow("UTF-8 letters on unused code page slots keep their bytes")
        << 200 << QByteArray("\xc5\x9e\xc4\x9e \xc4\xb0") << QStringLiteral("Å\u009eÄ\u009e Ä°")
        << QByteArray("\xc5\x9e\xc4\x9e \xc4\xb0");
    QTest::newRow("no-break space kept")
        << 200 << QByteArray("1\xa0" "000 TL") << QStringLiteral("1\u00a0000 TL") << QByteArray("1\xa0" "000 TL");
    QTest::newRow("error page shown like any other")
        << 500 << QByteArray("<html><b>Sunucu hatas\xfd</b></html>") << "<html><b>Sunucu hatası</b></html>"
        << QByteArray("<html><b>Sunucu hatas\xfd</b></html>");
    for (int status : {400, 404, 407, 418})
        QTest::addRow("client error %d shown as its page", status)
            << status << QByteArray("sayfa ") + QByteArray::number(status) << QStringLiteral("sayfa %1").arg(status)
            << QByteArray("sayfa ") + QByteArray::number(status);
    QTest::newRow("any line end becomes CR LF, none added")
        << 200 << QByteArray("a\nb\rc\r\nd\n") << "a\nb\nc\nd\n" << QByteArray("a\r\nb\r\nc\r\nd\r\n");
}

void MessageWindowTest::shownAndSaved()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(QByteArray, saved);

    LoopbackServer server;
    Answer a;
    a.status = status;
    const QHash<int, QByteArray> reasons = {{200, "OK"},
                                            {400, "Bad Request"},
                                            {404, "Not Found"},
                                            {407, "Proxy Authentication Required"},
                                            {418, "I'm a teapot"},
                                            {500, "Internal Server Error"}};
    a.reason = reasons.value(status);
    a.body = body;
    a.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")});
    server.answer(QStringLiteral("/ver/ZuMesaj.html"), a);
    makeWindow(server.url(QStringLiteral("/ver/ZuMesaj.html")));

    press();
    QCOMPARE(m_shown, shown);
    QCOMPARE(readFile(changeLog()), saved);
    QCOMPARE(m_window->panelText(0), QStringLiteral("-"));
    const QRect frame = m_window->frameGeometry();
    QCOMPARE(m_shownAt, QPoint(frame.left() + frame.width(), frame.top()));
}

void MessageWindowTest::typedTextIsSaved()
{
    LoopbackServer server;
    Answer a;
    a.body = "Merhaba";
    server.answer(QStringLiteral("/m"), a);
    makeWindow(server.url(QStringLiteral("/m")));
    bool openAfterEscape = false;
    press([&](TForm2 *form) {
        auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        QTest::keyClick(memo, Qt::Key_Escape);
        openAfterEscape = form->isVisible();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral(" d"));
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QStringLiteral("ü"), Qt::NoModifier);
        QTest::keyClicks(memo, QStringLiteral("nya"));
    });
    QVERIFY(openAfterEscape);
    QCOMPARE(readFile(changeLog()), QByteArray("Merhaba d\xfcnya"));
}

void MessageWindowTest::eachPressFetchesAnew()
{
    LoopbackServer server;
    Answer a;
    a.body = "first";
    server.answer(QStringLiteral("/m"), a);
    makeWindow(server.url(QStringLiteral("/m")));
    press([](TForm2 *form) { form->setText(QStringLiteral("edited")); });
    a.body = "second";
    server.answer(QStringLiteral("/m"), a);
    press();
    QCOMPARE(m_shown, QStringLiteral("second"));
    QCOMPARE(server.requests().size(), 2);
}

void MessageWindowTest::redirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one redirect followed") << 1 << "sayfa";
    QTest::newRow("five redirects followed") << 5 << "sayfa";
    QTest::newRow("a sixth is not") << 6 << "";
}

void MessageWindowTest::redirects()
{
    QFETCH(int, hops);
    QFETCH(QString, shown);

    LoopbackServer server;
    for (int i = 0; i < hops; ++i) {
        Answer hop;
        hop.status = 302;
        hop.reason = "Found";
        hop.headers.append({"Location", server.url(QStringLiteral("/r%1").arg(i + 1)).toEncoded()});
        server.answer(QStringLiteral("/r%1").arg(i), hop);
    }
    Answer page;
    page.body = "sayfa";
    server.answer(QStringLiteral("/r%1").arg(hops), page);
    makeWindow(server.url(QStringLiteral("/r0")));
    press();
    QCOMPARE(m_shown, shown);
    QCOMPARE(m_window->panelText(0) == QStringLiteral("-"), !shown.isEmpty());
}

void MessageWindowTest::httpsPageRedirectedToPlainHttpIsRefused()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    const TlsIdentity id = makeTlsIdentity(m_dir->filePath(QStringLiteral("tls")), QStringLiteral("IP:127.0.0.1"));
    QVERIFY(!id.roots.isEmpty());
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(id.roots);
    QSslConfiguration::setDefaultConfiguration(trusting);
    auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });

    LoopbackServer plain;
    Answer page;
    page.body = "sahte sayfa";
    plain.answer(QStringLiteral("/m"), page);
    LoopbackServer secure(id.server);
    Answer hop;
    hop.status = 302;
    hop.reason = "Found";
    hop.headers.append({"Location", plain.url(QStringLiteral("/m")).toEncoded()});
    secure.answer(QStringLiteral("/m"), hop);
    Answer securePage;
    securePage.body = "sayfa";
    secure.answer(QStringLiteral("/ok"), securePage);

    // The TLS setup holds: the secure page itself is shown.
    makeWindow(secure.url(QStringLiteral("/ok")));
    press();
    QCOMPARE(m_shown, QStringLiteral("sayfa"));

    makeWindow(secure.url(QStringLiteral("/m")));
    press();
    QCOMPARE(m_shown, QString());
    QVERIFY(m_window->panelText(0) != QStringLiteral("-"));
    QVERIFY(plain.requests().isEmpty());
}

void MessageWindowTest::failedFetch_data()
{
    QTest::addColumn<QByteArray>("earlierLog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("logAfter");
    QTest::newRow("earlier change log kept") << QByteArray("old log") << "" << QByteArray("old log");
    QTest::newRow("what the user typed is saved") << QByteArray("old log") << "not" << QByteArray("not");
    QTest::newRow("no earlier change log") << QByteArray() << "" << QByteArray();
}

void MessageWindowTest::failedFetch()
{
    QFETCH(QByteArray, earlierLog);
    QFETCH(QString, typed);
    QFETCH(QByteArray, logAfter);

    QUrl closed;
    {
        LoopbackServer gone; // its port is free again once it is destroyed
        closed = gone.url(QStringLiteral("/m"));
    }
    if (!earlierLog.isEmpty())
        QVERIFY(writeFile(changeLog(), earlierLog));
    makeWindow(closed);
    press([&](TForm2 *form) { form->setText(typed); });
    QCOMPARE(m_shown, QString());
    QVERIFY(!m_window->panelText(0).isEmpty());
    QVERIFY(m_window->panelText(0) != QStringLiteral("-"));
    QCOMPARE(readFile(changeLog()), logAfter);
}

void MessageWindowTest::changeLogIsNeverWrittenThroughALink_data()
{
    QTest::addColumn<bool>("hard");
    QTest::newRow("symbolic link") << false;
    QTest::newRow("hard link") << true;
}

void MessageWindowTest::changeLogIsNeverWrittenThroughALink()
{
    QFETCH(bool, hard);
    // Another user of a shared folder plants the change log as a link to the victim's file.
    const QString victim = m_dir->filePath(QStringLiteral(".profile"));
    QVERIFY(writeFile(victim, "export PATH\n"));
    if (hard)
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(changeLog()).constData()), 0);
    else
        QVERIFY(QFile::link(victim, changeLog()));
    LoopbackServer server;
    Answer a;
    a.body = "touch /tmp/pwned";
    server.answer(QStringLiteral("/m"), a);
    makeWindow(server.url(QStringLiteral("/m")));
    press();
    QCOMPARE(readFile(victim), QByteArray("export PATH\n"));
    QVERIFY(!QFileInfo(changeLog()).isSymLink());
    QCOMPARE(readFile(changeLog()), a.body);
    // Nothing but the change log is left of the write.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("ChangeLog.txt*")}, QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("ChangeLog.txt")});
}

namespace {

qint64 residentKB()
{
    const QByteArray status = readFile(QStringLiteral("/proc/self/status"));
    const qsizetype at = status.indexOf("VmRSS:");
    return at < 0 ? 0 : status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').value(0).toLongLong();
}

} // namespace

void MessageWindowTest::longPageIsCutWithANote_data()
{
    QTest::addColumn<bool>("endless");
    QTest::addColumn<QByteArray>("body"); // what an endless page repeats
    // A line with no break opportunity took minutes to wrap; one of text has them.
    QTest::newRow("2 MB in one line") << false << QByteArray(2 * 1024 * 1024, 'x');
    QTest::newRow("endless page") << true << QByteArray("Yeni s\xfcr\xfcm. ").repeated(4096);
}

void MessageWindowTest::longPageIsCutWithANote()
{
    QFETCH(bool, endless);
    QFETCH(QByteArray, body);

    LoopbackServer server;
    Answer a;
    a.body = body;
    a.endless = endless;
    a.announceLength = !endless;
    server.answer(QStringLiteral("/m"), a);
    makeWindow(server.url(QStringLiteral("/m")));
    const qint64 before = residentKB();
    qint64 during = 0;
    press([&](TForm2 *) { during = residentKB(); });

    const qint64 cap = 1024 * 1024;
    const QByteArray first = endless ? body.repeated(int(cap / body.size()) + 1).left(cap) : body.left(cap);
    const QString note = QStringLiteral("\n\n(Sayfa 1 MB'tan uzun; yalnızca ilk 1 MB'ı gösteriliyor.)");
    QCOMPARE(m_shown.size(), cap + note.size());
    QVERIFY(m_shown == PageText::decode(first) + note);
    QVERIFY(readFile(changeLog()) == first + PageText::encode(note).replace("\n", "\r\n"));
    QCOMPARE(m_window->panelText(0), QStringLiteral("-"));
    // The page's first megabyte and its layout, not the endless rest.
    QVERIFY2(during - before < 64 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(during - before)));
}

QTEST_MAIN(MessageWindowTest)
#include "tst_message.moc"
