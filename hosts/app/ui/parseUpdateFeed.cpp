#include "app/ui/parseUpdateFeed.h"

#include "app/ui/isNewerVersion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velloran::app {
namespace {

// The page opens the link with the desktop's handler, so only a whole https address is offered;
// its own apostrophes are encoded, as the page quotes the link with them.
QString downloadLink(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded).replace(QLatin1Char('\''), QLatin1String("%27"));
}

} // namespace

UpdateInfo parseUpdateFeed(const QByteArray& body, const QString& currentVersion) {
    UpdateInfo info;
    info.currentVersion = currentVersion;
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    info.latestVersion = feed.value(QLatin1StringView("version")).toString();
    info.url = downloadLink(feed.value(QLatin1StringView("url")).toString());
    info.notes = feed.value(QLatin1StringView("notes")).toString().trimmed();
    if (info.latestVersion.isEmpty()) {
        info.message = QStringLiteral("The update feed named no version");
        return info;
    }
    info.ok = true;
    info.newer = isNewerVersion(info.latestVersion, currentVersion);
    info.message = info.newer
                       ? QStringLiteral("Velloran %1 is available (this is %2)")
                             .arg(info.latestVersion, currentVersion)
                       : QStringLiteral("Velloran %1 is the latest version").arg(currentVersion);
    return info;
}

} // namespace velloran::app
