#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

class QProcess;
class QTcpServer;
class QTcpSocket;

// One canned answer of the loopback server.
struct Answer
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool announceLength = true;
    qint64 sendOnly = -1;  // send only this many body bytes, then close
    bool stall = false;    // with sendOnly: keep the connection open instead of closing
    bool keepAlive = false; // no "Connection: close"; the connection stays open
    bool endless = false;  // no length; body sent again and again until the client goes
};

// A server gone silent: 4 KB of a 1 MB body, then nothing, the connection kept open.
Answer silentAfterAStart();

// A small HTTP/1.1 server on 127.0.0.1, plain or TLS, one answer per request
// path (404 for any other), one request per connection.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackServer(const QSslConfiguration &tls = QSslConfiguration());
    ~LoopbackServer() override;

    QUrl url(const QString &path) const;
    void answer(const QString &path, const Answer &a) { m_answers.insert(path, a); }
    // The head of every request received, in order.
    const QList<QByteArray> &requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QString, Answer> m_answers;
    QList<QByteArray> m_requests;
};

// Runs a program to its end; fails the test (returns false) when it does not exit with 0.
// env: NAME=value pairs added to the environment.
bool runTool(const QString &program, const QStringList &args, const QString &workDir = QString(),
             const QStringList &env = {});

// Runs a program in the background (nothing waits for it); env as runTool's.
void startProgram(QProcess &process, const QString &program, const QString &workDir, const QStringList &env);

// The repository's scripts.
QString scriptPath(const QString &name);

// Makes a root and a code-signing certificate for O=organization, CN=publisher
// in folder (reusing folder's root when it has one already); env as runTool's.
bool makeSigningKeys(const QString &folder, const QString &organization, const QString &publisher,
                     const QStringList &env = {});
// The publisher the tests trust: O=Test Org, CN=Test Publisher under "trusted/root.pem".
extern const char kTestOrg[];
extern const char kTestPublisher[];
// Below folder: "trusted" (root and the publisher's signer) and, all but
// "stranger" under the same root, signers that must be refused: "other"
// (another CN), "otherOrg" (the publisher's CN, another O), "noDigitalSignature"
// (key usage without digital signatures), "sha1Certificate" (certificate
// signed with SHA-1) and "stranger" (the publisher's name under a root of its
// own, trusted by nobody).
bool makeTestPublishers(const QString &folder);
// Below folder, the publisher's signers under root (folder's "root.pem" and
// "root.key", copied in first) that a chain rule refuses or passes:
// "serverAuthIntermediate", "emailIntermediate" (intermediates allowed only
// TLS servers or e-mail), "codeSigningIntermediate" (TLS and code),
// "plainIntermediate" (no extended usage) and "caSigner" (the signer an authority).
bool makeChainSigners(const QString &folder, const QString &organization, const QString &publisher);
// Signs file in place with folder's signer (and its intermediate, when it has
// one) for program; options go to "openssl cms -sign".
bool signFile(const QString &folder, const QString &file, const QString &options = QString(),
              const QString &program = QStringLiteral("KORVEN"));
// Signs a file signed by signFile again over the same bytes, with the signing
// time given (openssl's command signs only at the time it runs).
bool resignAt(const QString &folder, const QString &file, const QDateTime &signedAt);
// Signs file in the layout of signFile but without a program's name: what the
// publisher signs for another purpose.
bool signWithoutProgram(const QString &folder, const QString &file);

// A TLS server identity: a root plus a leaf for the given subject alternative name.
struct TlsIdentity
{
    QSslConfiguration server;
    QList<QSslCertificate> roots;
};
TlsIdentity makeTlsIdentity(const QString &folder, const QString &subjectAltName);

// What an update left in the program's folder: its private folders and files of new programs.
QStringList updateLeftovers(const QString &programFolder);

// A shell program that writes "started" into marker when it runs; the shell
// stops at its "exit", before padding and any signature appended after it.
QByteArray markerProgram(const QString &marker, qsizetype padding);
// rwxr-x---: an installed program's mode that differs from the one a new program gets.
inline constexpr QFileDevice::Permissions kGroupProgramMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                              | QFileDevice::ExeGroup;
// A file's mode bits: its permissions without Qt's "user" ones, which repeat the owner's here.
QFileDevice::Permissions modeBits(const QString &path);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
