#include "app/ui/UpdateChecker.h"

#include "app/ui/parseUpdateFeed.h"
#include "app/ui/updateFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace velloran::app {
namespace {

// Far more than a feed of a few hundred bytes needs; a longer reply is cut off, not read to
// its end.
constexpr qint64 maxFeedBytes = qint64(1) << 20;

struct PendingCheck {
    QString currentVersion;
    UpdateChecker::Callback callback;
    bool tooLong = false;
};

UpdateInfo failedCheck(const QString& currentVersion, const QString& message) {
    UpdateInfo info;
    info.currentVersion = currentVersion;
    info.message = message;
    return info;
}

UpdateInfo finishedCheck(QNetworkReply& reply, const PendingCheck& pending) {
    // A reply cut off for its length has an error of its own, but is judged by its body.
    if (pending.tooLong)
        return parseUpdateFeed(QByteArray(), pending.currentVersion);
    if (reply.error() != QNetworkReply::NoError)
        return failedCheck(
            pending.currentVersion,
            QStringLiteral("Couldn't reach the update feed: %1").arg(reply.errorString()));
    // A body that arrived whole (a data: URL) may still be too long.
    const QByteArray body = reply.read(maxFeedBytes + 1);
    if (body.size() > maxFeedBytes)
        return parseUpdateFeed(QByteArray(), pending.currentVersion);
    return parseUpdateFeed(body, pending.currentVersion);
}

} // namespace

bool updateChecksEnabled() { return qEnvironmentVariableIntValue("VELLORAN_NO_UPDATES") == 0; }

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {}

void UpdateChecker::check(const QString& currentVersion, Callback callback) {
    if (!updateChecksEnabled()) {
        callback(failedCheck(currentVersion,
                             QStringLiteral("Update checks are off (VELLORAN_NO_UPDATES)")));
        return;
    }
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkReply* reply = network_->get(feedRequest(currentVersion));
    auto pending =
        std::make_shared<PendingCheck>(PendingCheck{currentVersion, std::move(callback)});
    // The checker is the context of both connections: destroying it drops them before its
    // network manager and the replies go.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, pending](qint64 received) {
        if (received > maxFeedBytes && !pending->tooLong) {
            pending->tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, pending] {
        reply->deleteLater();
        // Held here: a callback that destroys the checker destroys this handler too.
        const std::shared_ptr<PendingCheck> check = pending;
        check->callback(finishedCheck(*reply, *check));
    });
}

} // namespace velloran::app
