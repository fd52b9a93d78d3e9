#include "PageFetcher.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

PageFetcher::PageFetcher()
{
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_manager.setTransferTimeout(kTimeoutMs);
}

PageFetcher::Result PageFetcher::fetch(const QUrl &url)
{
    Result result;
    if (!url.isValid() || url.scheme().isEmpty()) {
        result.error = QStringLiteral("Geçersiz adres: %1").arg(url.toString());
        return result;
    }
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply *reply = m_manager.get(request);
    // What waits unread is bounded too, so an endless page costs no more than its first megabyte.
    reply->setReadBufferSize(64 * 1024);
    auto take = [&] {
        while (!result.cut && reply->bytesAvailable() > 0) {
            result.body += reply->read(kMaxBytes + 1 - result.body.size());
            if (result.body.size() > kMaxBytes) {
                result.body.truncate(kMaxBytes);
                result.cut = true;
                reply->abort();
            }
        }
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();
    take();

    // Any answer is a page, whatever its status; only no answer at all is an
    // error, and a redirect refused (to plain HTTP from HTTPS, or too many).
    const auto e = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool refusedRedirect = e == QNetworkReply::InsecureRedirectError || e == QNetworkReply::TooManyRedirectsError;
    if (e != QNetworkReply::NoError && !result.cut && (!answered || refusedRedirect))
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}
