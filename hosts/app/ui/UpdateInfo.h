#pragma once

#include <QString>

namespace velloran::app {

// The outcome of one update check.
struct UpdateInfo {
    // The feed was fetched and named a version; false for every failure and when checks are off.
    bool ok = false;
    // The feed's version is newer than the running one.
    bool newer = false;
    QString currentVersion;
    QString latestVersion;
    // Where the new version can be downloaded.
    QString url;
    // The release notes, trimmed.
    QString notes;
    // The outcome in one line for the user.
    QString message;
};

} // namespace velloran::app
