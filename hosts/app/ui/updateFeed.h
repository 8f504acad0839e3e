#pragma once

#include <QNetworkRequest>
#include <QString>

namespace velloran::app {

// The update feed's URL: the build's VELLORAN_UPDATE_FEED_URL, or a test's override.
QString updateFeedUrl();

// The GET of the feed (its URL parsed leniently) with the User-Agent "Velloran-App/" + the
// running version in UTF-8 and a transfer time-out of 15 s without data.
QNetworkRequest feedRequest(const QString& currentVersion);

// For tests only: makes updateFeedUrl answer the URL while it lives, the previous one
// afterwards. Takes only "data:" URLs and "http://127.0.0.1:<port>" ones, so that no test
// reaches another host; throws std::invalid_argument for any other.
class ScopedTestFeedUrl {
public:
    explicit ScopedTestFeedUrl(const QString& url);
    ~ScopedTestFeedUrl();
    ScopedTestFeedUrl(const ScopedTestFeedUrl&) = delete;
    ScopedTestFeedUrl& operator=(const ScopedTestFeedUrl&) = delete;

private:
    QString previous_;
};

} // namespace velloran::app
