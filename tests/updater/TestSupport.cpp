#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

Answer silentAfterAStart()
{
    Answer a;
    a.body = QByteArray(1 << 20, 'x');
    a.sendOnly = 4096;
    a.stall = true;
    return a;
}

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
        if (a.endless) {
            // Another round whenever the last one has gone out, so the server itself stays small.
            const QByteArray body = a.body;
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket, body] {
                if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(body);
            });
            return;
        }
        if (!a.stall && !a.keepAlive)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::readyRead, this, onData);
    if (socket->bytesAvailable())
        onData();
}

namespace {

void addEnvironment(QProcess &p, const QStringList &env)
{
    if (env.isEmpty())
        return;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : env)
        e.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
}

} // namespace

void startProgram(QProcess &process, const QString &program, const QString &workDir, const QStringList &env)
{
    process.setWorkingDirectory(workDir);
    addEnvironment(process, env);
    process.start(program, {});
}

bool runTool(const QString &program, const QStringList &args, const QString &workDir, const QStringList &env)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    addEnvironment(p, env);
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

const char kTestOrg[] = "Test Org";
const char kTestPublisher[] = "Test Publisher";

bool makeSigningKeys(const QString &folder, const QString &organization, const QString &publisher, const QStringList &env)
{
    return runTool(QStringLiteral("bash"), {scriptPath(QStringLiteral("make-signing-keys.sh")), folder, organization, publisher},
                   QString(), env);
}

bool makeTestPublishers(const QString &folder)
{
    const QDir d(folder);
    const QString org = QLatin1String(kTestOrg);
    const QString publisher = QLatin1String(kTestPublisher);
    if (!makeSigningKeys(d.filePath(QStringLiteral("trusted")), org, publisher))
        return false;
    struct Signer
    {
        const char *name;
        QString organization;
        QString commonName;
        QStringList env;
    };
    const Signer underTheSameRoot[] = {
        {"other", org, QStringLiteral("Other Publisher"), {}},
        {"otherOrg", QStringLiteral("Other Org"), publisher, {}},
        {"noDigitalSignature", org, publisher, {QStringLiteral("SIGNER_KEY_USAGE=keyEncipherment")}},
        {"sha1Certificate", org, publisher, {QStringLiteral("SIGNER_CERT_DIGEST=sha1")}},
    };
    for (const Signer &s : underTheSameRoot) {
        const QString name = QLatin1String(s.name);
        if (!d.mkpath(name))
            return false;
        for (const QString &f : {QStringLiteral("root.pem"), QStringLiteral("root.key")}) {
            if (!QFile::copy(d.filePath(QStringLiteral("trusted/") + f), d.filePath(name + QLatin1Char('/') + f)))
                return false;
        }
        if (!makeSigningKeys(d.filePath(name), s.organization, s.commonName, s.env))
            return false;
    }
    return makeSigningKeys(d.filePath(QStringLiteral("stranger")), org, publisher)
           && makeChainSigners(folder + QStringLiteral("/trusted"), org, publisher);
}

bool makeChainSigners(const QString &folder, const QString &organization, const QString &publisher)
{
    const QDir d(folder);
    const QPair<const char *, const char *> signers[] = {
        {"serverAuthIntermediate", "INTERMEDIATE_EKU=serverAuth"},
        {"emailIntermediate", "INTERMEDIATE_EKU=emailProtection"},
        {"codeSigningIntermediate", "INTERMEDIATE_EKU=serverAuth,codeSigning"},
        {"plainIntermediate", "INTERMEDIATE_EKU=none"},
        {"caSigner", "SIGNER_CA=1"},
    };
    for (const auto &[name, env] : signers) {
        const QString sub = d.filePath(QLatin1String(name));
        if (!d.mkpath(QLatin1String(name)))
            return false;
        for (const QString &f : {QStringLiteral("root.pem"), QStringLiteral("root.key")}) {
            if (!QFile::copy(d.filePath(f), sub + QLatin1Char('/') + f))
                return false;
        }
        if (!makeSigningKeys(sub, organization, publisher, {QLatin1String(env)}))
            return false;
    }
    return true;
}

bool signFile(const QString &folder, const QString &file, const QString &options, const QString &program)
{
    const QDir d(folder);
    QStringList args = {scriptPath(QStringLiteral("sign-file.sh")), d.filePath(QStringLiteral("signer.pem")),
                        d.filePath(QStringLiteral("signer.key")), file, program};
    if (d.exists(QStringLiteral("chain.pem")))
        args << d.filePath(QStringLiteral("chain.pem"));
    return runTool(QStringLiteral("bash"), args, QString(), {QStringLiteral("SIGN_FILE_OPTIONS=") + options});
}

namespace {

constexpr char kModuleMarker[] = "~Module signature appended~\n";
constexpr qsizetype kTail = 12 + sizeof(kModuleMarker) - 1; // record and marker

// A detached CMS signature by folder's signer over bytes, signed at signedAt.
QByteArray cmsSignature(const QString &folder, const QByteArray &bytes, const QDateTime &signedAt)
{
    const QDir d(folder);
    const QByteArray certPem = readFile(d.filePath(QStringLiteral("signer.pem")));
    const QByteArray keyPem = readFile(d.filePath(QStringLiteral("signer.key")));
    BIO *certBio = BIO_new_mem_buf(certPem.constData(), int(certPem.size()));
    BIO *keyBio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    X509 *cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    QByteArray der;
    const int flags = CMS_BINARY | CMS_DETACHED | CMS_NOSMIMECAP | CMS_PARTIAL;
    CMS_ContentInfo *cms = cert && key ? CMS_sign(cert, key, nullptr, nullptr, flags) : nullptr;
    CMS_SignerInfo *si = cms ? sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0) : nullptr;
    ASN1_TIME *time = ASN1_TIME_set(nullptr, time_t(signedAt.toSecsSinceEpoch()));
    BIO *content = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    // A signing time already there is the one the signature keeps.
    if (si && time && CMS_signed_add1_attr_by_NID(si, NID_pkcs9_signingTime, time->type, time, -1) == 1
        && CMS_final(cms, content, nullptr, flags) == 1) {
        unsigned char *out = nullptr;
        const int n = i2d_CMS_ContentInfo(cms, &out);
        if (n > 0)
            der = QByteArray(reinterpret_cast<const char *>(out), n);
        OPENSSL_free(out);
    }
    BIO_free(content);
    ASN1_TIME_free(time);
    CMS_ContentInfo_free(cms);
    EVP_PKEY_free(key);
    X509_free(cert);
    BIO_free(keyBio);
    BIO_free(certBio);
    return der;
}

// The signed bytes followed by their signature, its record and the marker.
QByteArray withSignature(const QByteArray &signedBytes, const QByteArray &der)
{
    QByteArray out = signedBytes + der + QByteArray("\x00\x00\x02\x00\x00\x00\x00\x00", 8);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((der.size() >> shift) & 0xff);
    return out + kModuleMarker;
}

} // namespace

bool resignAt(const QString &folder, const QString &file, const QDateTime &signedAt)
{
    const QByteArray bytes = readFile(file);
    if (!bytes.endsWith(kModuleMarker))
        return false;
    const auto *record = reinterpret_cast<const uchar *>(bytes.constData() + bytes.size() - kTail);
    const qsizetype length = qsizetype((quint32(record[8]) << 24) | (quint32(record[9]) << 16) | (quint32(record[10]) << 8) | record[11]);
    const QByteArray signedBytes = bytes.left(bytes.size() - kTail - length);
    const QByteArray der = cmsSignature(folder, signedBytes, signedAt);
    return !der.isEmpty() && writeFile(file, withSignature(signedBytes, der));
}

bool signWithoutProgram(const QString &folder, const QString &file)
{
    const QByteArray bytes = readFile(file);
    const QByteArray der = cmsSignature(folder, bytes, QDateTime::currentDateTimeUtc());
    return !der.isEmpty() && writeFile(file, withSignature(bytes, der));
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

QStringList updateLeftovers(const QString &programFolder)
{
    return QDir(programFolder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Dirs | QDir::Hidden);
}

QByteArray markerProgram(const QString &marker, qsizetype padding)
{
    return "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\nexit 0\n" + QByteArray(padding, '#');
}

QFileDevice::Permissions modeBits(const QString &path)
{
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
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
