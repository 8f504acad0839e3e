#pragma once

#include <QString>

namespace velloran::app {

// The build's web addresses (HTTPS) and the source tree's documentation folder; placeholders
// under "velloran.invalid", which never resolves, until the project names its hosts.
QString docsAddress(); // path "/docs/app"
QString donateAddress();
QString sourceAddress();
QString communityAddress();
QString sourceTreeDocsFolder();

// "https://host/path" gives "host/path": the address as a link's or a note's text.
QString withoutScheme(const QString& address);

} // namespace velloran::app
