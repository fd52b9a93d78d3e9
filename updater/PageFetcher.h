#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

// The message page client: a plain GET that follows up to five redirects and
// gives up after 60 seconds without progress. Any answer counts, an error
// page included; only the lack of an answer is an error. A page is read up
// to kMaxBytes; the rest is not fetched.
class PageFetcher
{
public:
    PageFetcher();

    struct Result
    {
        QByteArray body;   // what arrived, possibly nothing
        QString error;     // null when an answer came
        bool cut = false;  // the page was longer than kMaxBytes: body holds its start
    };

    // Blocks its caller; runs a local event loop meanwhile.
    Result fetch(const QUrl &url);

    static constexpr int kTimeoutMs = 60000;
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxBytes = 1024 * 1024;

private:
    QNetworkAccessManager m_manager;
};
