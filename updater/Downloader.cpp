#include "Downloader.h"

#include "AppError.h"
#include "Formats.h"
#include "Installer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTimer>

#include <cerrno>

namespace {

constexpr qint64 kReadBuffer = 256 * 1024;

// Only a whole body counts: 206 is a part, 204 and the other 2xx carry no program.
bool isSuccess(int status)
{
    return status == 200;
}

QString overLimit(qint64 limit)
{
    return QStringLiteral("İndirilen dosya izin verilen en büyük boyutu (%1 Bayt) aşıyor; indirme durduruldu.")
        .arg(Formats::grouped(limit));
}

} // namespace

Downloader::Downloader(QObject *parent) : QObject(parent)
{
    m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void Downloader::abort()
{
    if (!m_reply)
        return;
    m_aborted = true;
    m_reply->abort();
}

void Downloader::get(const QUrl &url, QIODevice *out)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // The body as served: progress counts the bytes that the length announces,
    // and nothing is unpacked on the way (left to itself Qt asks for gzip, br, ...).
    request.setRawHeader("Accept-Encoding", "identity");
    // Only an https address loads the TLS backend (it costs the start of the program).
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_roots.isEmpty())
            tls.setCaCertificates(m_roots);
        request.setSslConfiguration(tls);
    }

    m_aborted = false;
    QNetworkReply *reply = m_manager.get(request);
    // The body goes to the file as it comes; at most this much waits in memory.
    reply->setReadBufferSize(kReadBuffer);
    m_reply = reply;
    auto cleanup = qScopeGuard([reply] { reply->deleteLater(); });

    bool isConnected = false;
    bool begun = false;
    int status = 0;
    qint64 received = 0;
    QString writeError;
    QString limitError;

    // One timer for the whole download, looked at when it runs out: restarting
    // it for every chunk would cost more than the chunk.
    bool stalled = false;
    QElapsedTimer sinceData;
    sinceData.start();
    QTimer stall;
    stall.setSingleShot(true);
    connect(&stall, &QTimer::timeout, this, [&] {
        const qint64 left = m_stallMs - sinceData.elapsed();
        if (left > 0) {
            stall.start(int(left));
            return;
        }
        stalled = true;
        reply->abort();
    });
    stall.start(m_stallMs);

    auto onConnected = [&] {
        if (!isConnected) {
            isConnected = true;
            Q_EMIT connected(url.host());
        }
    };
    auto onHeaders = [&] {
        if (begun)
            return;
        sinceData.restart();
        onConnected();
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!status)
            return;
        begun = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isSuccess(status) && length.isValid() && length.toLongLong() > m_limit) {
            limitError = overLimit(m_limit);
            reply->abort();
            return;
        }
        Q_EMIT workBegin(length.isValid() ? length.toLongLong() : 0);
    };
    // One buffer for the whole body: a fresh one per chunk costs more than
    // the copy (page faults of memory the allocator hands back each time).
    QByteArray buffer(kReadBuffer, Qt::Uninitialized);
    auto onData = [&] {
        onHeaders();
        // Everything that has arrived is taken before the progress is told: the
        // window may run the message loop on that signal (a message box), and the
        // data already here would otherwise wait behind it with no new signal.
        const qint64 before = received;
        sinceData.restart();
        while (limitError.isNull() && writeError.isNull()) {
            const qint64 n = reply->read(buffer.data(), buffer.size());
            if (n <= 0)
                break;
            if (received + n > m_limit) {
                limitError = overLimit(m_limit);
                reply->abort();
                return;
            }
            // Only a successful answer's body becomes the file; any other is read and dropped.
            errno = 0;
            if (isSuccess(status) && out->write(buffer.constData(), n) != n) {
                writeError = ioFailureText(errno, out->errorString());
                reply->abort();
                return;
            }
            received += n;
        }
        if (received != before)
            Q_EMIT work(received);
    };

    QEventLoop loop;
    connect(reply, &QNetworkReply::requestSent, this, onConnected);
    connect(reply, &QNetworkReply::encrypted, this, onConnected);
    connect(reply, &QNetworkReply::metaDataChanged, this, onHeaders);
    connect(reply, &QNetworkReply::readyRead, this, onData);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The application may be quitting (its window closed during the fetch).
    if (!reply->isFinished())
        reply->abort();
    if (reply->bytesAvailable())
        onData();
    stall.stop();
    disconnect(reply, nullptr, this, nullptr);
    m_reply.clear();

    QString failure;
    if (m_aborted) {
        // Cancelled while a message box kept the fetch from returning: it
        // may have ended well meanwhile, but the user has said no.
        failure = reply->error() == QNetworkReply::NoError ? QStringLiteral("Operation canceled")
                                                           : reply->errorString();
    } else if (stalled) {
        failure = QStringLiteral("Sunucudan %1 saniyedir veri gelmiyor; indirme durduruldu.").arg((m_stallMs + 999) / 1000);
    } else if (!limitError.isNull()) {
        failure = limitError;
    } else if (!writeError.isNull()) {
        failure = writeError;
    } else if (status && !isSuccess(status)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        failure = QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason).trimmed();
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = reply->errorString();
    } else if (!status) {
        failure = QStringLiteral("Sunucudan yanıt gelmedi.");
    } else {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && received != length.toLongLong())
            failure = QStringLiteral("Bağlantı kesildi: %1 / %2 bayt alındı.").arg(received).arg(length.toLongLong());
    }

    if (begun)
        Q_EMIT workEnd();
    // A complete answer over a connection the server keeps open leaves it
    // open; any failure drops it (also one that never came up), so the
    // window can try again.
    if (!failure.isNull() || reply->rawHeader("Connection").toLower().contains("close"))
        Q_EMIT disconnected();
    if (!failure.isNull())
        throw AppError(failure);
}
