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

    // Any answer is a page, whatever its status; only no answer at all is an
    // error, and a redirect refused (to plain HTTP from HTTPS, or too many).
    const auto e = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool refusedRedirect = e == QNetworkReply::InsecureRedirectError || e == QNetworkReply::TooManyRedirectsError;
    if (e != QNetworkReply::NoError && (!answered || refusedRedirect))
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}
