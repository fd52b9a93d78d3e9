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
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] { result.body += reply->readAll(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();
    result.body += reply->readAll();

    // An answer with an error status is a page like any other; the client and
    // server error codes (2xx and 4xx of the enum) are only that.
    const int e = reply->error();
    const bool statusOnly = (e >= 201 && e <= 299) || (e >= 401 && e <= 499);
    if (e != QNetworkReply::NoError && !statusOnly)
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}
