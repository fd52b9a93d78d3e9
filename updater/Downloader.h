#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <limits>

class QIODevice;
class QNetworkReply;

// The download client: HTTP/1.1 GET with the browser-like headers the update
// server expects, no proxy, cookies kept, redirects not followed, TLS 1.2
// only with the server's certificate and host name verified.
//
// get() blocks its caller but runs a local event loop, so the window stays
// live and the progress signals arrive while it runs.
class Downloader : public QObject
{
    Q_OBJECT

public:
    explicit Downloader(QObject *parent = nullptr);

    // Roots to trust instead of the system's (tests use their own CA).
    void setCaCertificates(const QList<QSslCertificate> &roots) { m_roots = roots; }

    // Largest body get() takes; a longer one stops the download.
    void setLimit(qint64 bytes) { m_limit = bytes; }

    // How long get() waits for the next bytes (the answer's first ones too)
    // before it gives up; a silent server would otherwise hold it for ever.
    static constexpr int kDefaultStallMs = 60000;
    void setStallTimeout(int ms) { m_stallMs = ms; }

    // Streams the body of a 200 answer into out. Throws AppError on anything
    // else: no connection, TLS failure, another status (a redirect and other
    // 2xx included), a body cut short or over the limit, no data for the
    // stall time-out, a write error ("Disk dolu" for a full disk), abort().
    void get(const QUrl &url, QIODevice *out);

    // Drops the running request, if any; get() then fails, also when the
    // body had all arrived by then.
    void abort();

    bool isRunning() const { return !m_reply.isNull(); }

Q_SIGNALS:
    void connected(const QString &host);
    void workBegin(qint64 expected);   // 0 when the server announces no length
    void work(qint64 received);
    void workEnd();
    void disconnected();               // the connection dropped or was closed

private:
    QNetworkAccessManager m_manager;
    QList<QSslCertificate> m_roots;
    QPointer<QNetworkReply> m_reply;
    bool m_aborted = false;
    qint64 m_limit = std::numeric_limits<qint64>::max();
    int m_stallMs = kDefaultStallMs;
};
