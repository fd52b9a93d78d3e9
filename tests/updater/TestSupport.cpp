#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

LoopbackServer::LoopbackServer(const QSslConfiguration &tls)
{
    m_tls = !tls.isNull();
    if (m_tls) {
        auto *ssl = new QSslServer(this);
        ssl->setSslConfiguration(tls);
        // A refused handshake is what the TLS tests expect; nothing to do.
        m_server = ssl;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection())
            serve(s);
    });
    m_server->listen(QHostAddress::LocalHost);
}

LoopbackServer::~LoopbackServer() = default;

QUrl LoopbackServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort())
                    .arg(path));
}

void LoopbackServer::serve(QTcpSocket *socket)
{
    auto *buffer = new QByteArray;
    connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto onData = [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        buffer->clear();
        m_requests.append(head);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = QString::fromLatin1(requestLine.value(1));
        Answer a;
        if (m_answers.contains(path)) {
            a = m_answers.value(path);
        } else {
            a.status = 404;
            a.reason = "Not Found";
            a.body = "no such file";
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
        for (const auto &[name, value] : a.headers)
            out += name + ": " + value + "\r\n";
        if (a.announceLength)
            out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        if (!a.keepAlive)
            out += "Connection: close\r\n";
        out += "\r\n";
        out += a.sendOnly >= 0 ? a.body.left(a.sendOnly) : a.body;
        socket->write(out);
        if (!a.stall && !a.keepAlive)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::readyRead, this, onData);
    if (socket->bytesAvailable())
        onData();
}

bool runTool(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(QLatin1Char(' ')) << "failed:" << p.readAll();
        return false;
    }
    return true;
}

QString scriptPath(const QString &name)
{
    return QStringLiteral(KORVEN_SOURCE_DIR "/scripts/") + name;
}

bool makeSigningKeys(const QString &folder, const QString &publisher)
{
    return runTool(QStringLiteral("bash"), {scriptPath(QStringLiteral("make-signing-keys.sh")), folder, publisher});
}

bool makeTestPublishers(const QString &folder)
{
    const QDir d(folder);
    if (!makeSigningKeys(d.filePath(QStringLiteral("trusted")), QStringLiteral("Test Publisher")) || !d.mkpath(QStringLiteral("other")))
        return false;
    for (const QString &f : {QStringLiteral("root.pem"), QStringLiteral("root.key")}) {
        if (!QFile::copy(d.filePath(QStringLiteral("trusted/") + f), d.filePath(QStringLiteral("other/") + f)))
            return false;
    }
    return makeSigningKeys(d.filePath(QStringLiteral("other")), QStringLiteral("Other Publisher"))
           && makeSigningKeys(d.filePath(QStringLiteral("stranger")), QStringLiteral("Test Publisher"));
}

bool signFile(const QString &folder, const QString &file)
{
    const QDir d(folder);
    return runTool(QStringLiteral("bash"), {scriptPath(QStringLiteral("sign-file.sh")),
                                            d.filePath(QStringLiteral("signer.pem")),
                                            d.filePath(QStringLiteral("signer.key")), file});
}

TlsIdentity makeTlsIdentity(const QString &folder, const QString &subjectAltName)
{
    TlsIdentity id;
    QDir().mkpath(folder);
    const QString o = QStringLiteral("openssl");
    const bool ok =
        runTool(o, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                    QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Loopback Test CA"), QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign")},
                folder)
        && runTool(o, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                       QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=loopback")},
                   folder)
        && writeFile(QDir(folder).filePath(QStringLiteral("server.ext")),
                     "subjectAltName=" + subjectAltName.toLatin1() + "\nextendedKeyUsage=serverAuth\n")
        && runTool(o, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                       QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                   folder);
    if (!ok)
        return id;
    const QDir d(folder);
    id.roots = QSslCertificate::fromPath(d.filePath(QStringLiteral("ca.pem")));
    id.server = QSslConfiguration::defaultConfiguration();
    id.server.setLocalCertificateChain(QSslCertificate::fromPath(d.filePath(QStringLiteral("server.pem"))));
    id.server.setPrivateKey(QSslKey(readFile(d.filePath(QStringLiteral("server.key"))), QSsl::Rsa));
    id.server.setPeerVerifyMode(QSslSocket::VerifyNone);
    return id;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
