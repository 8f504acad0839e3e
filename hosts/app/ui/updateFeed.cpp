/*
 * Builds the update request, whose URL a test can redirect through one static string read at each
 * call. ScopedTestFeedUrl restores the URL it found, so nested overrides must end in reverse
 * order.
 */
#include "app/ui/updateFeed.h"

#include <QUrl>

#include <stdexcept>

namespace velloran::app {
namespace {

// Empty: no test override.
QString& testFeedUrl() {
    static QString url;
    return url;
}

bool isLocalTestUrl(const QString& text) {
    // Parsed as feedRequest parses it.
    const QUrl url(text, QUrl::TolerantMode);
    if (url.scheme() == QLatin1StringView("data"))
        return true;
    // Parsed, not matched as text: "http://127.0.0.1:1@example.com" names another host.
    return url.isValid() && url.scheme() == QLatin1StringView("http") &&
           url.host() == QLatin1StringView("127.0.0.1") && url.port() > 0 &&
           url.userInfo().isEmpty();
}

} // namespace

QString updateFeedUrl() {
    const QString& url = testFeedUrl();
    return url.isEmpty() ? QStringLiteral(VELLORAN_UPDATE_FEED_URL) : url;
}

QNetworkRequest feedRequest(const QString& currentVersion) {
    QNetworkRequest request(QUrl(updateFeedUrl(), QUrl::TolerantMode));
    request.setRawHeader("User-Agent", (QStringLiteral("Velloran-App/") + currentVersion).toUtf8());
    request.setTransferTimeout(15000);
    return request;
}

ScopedTestFeedUrl::ScopedTestFeedUrl(const QString& url) : previous_(testFeedUrl()) {
    // Thrown before the assignment, so the feed stays as it was; the destructor does not run after
    // a failed constructor.
    if (!isLocalTestUrl(url))
        throw std::invalid_argument("a test feed is a data: or http://127.0.0.1: URL, not '" +
                                    url.toStdString() + "'");
    testFeedUrl() = url;
}

ScopedTestFeedUrl::~ScopedTestFeedUrl() { testFeedUrl() = previous_; }

} // namespace velloran::app
