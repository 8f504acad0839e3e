#pragma once

#include "app/ui/UpdateInfo.h"

#include <QByteArray>
#include <QString>

namespace velloran::app {

// The outcome of a fetched feed: a JSON object whose "version", "url" and "notes" are read when
// they are strings; a "url" that is not a whole https address is dropped. Without a version (a body
// that is not a JSON object included) `ok` is false and the message says so; otherwise `ok` is true
// and `newer` tells whether the version is newer than the running one. Never fails.
UpdateInfo parseUpdateFeed(const QByteArray& body, const QString& currentVersion);

} // namespace velloran::app
