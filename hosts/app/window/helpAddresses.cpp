#include "app/window/helpAddresses.h"

#include <QUrl>

namespace velloran::app {

QString docsAddress() { return QStringLiteral(VELLORAN_DOCS_URL); }
QString donateAddress() { return QStringLiteral(VELLORAN_DONATE_URL); }
QString sourceAddress() { return QStringLiteral(VELLORAN_SOURCE_URL); }
QString communityAddress() { return QStringLiteral(VELLORAN_COMMUNITY_URL); }
QString sourceTreeDocsFolder() { return QStringLiteral(VELLORAN_SOURCE_DIR "/docs"); }

QString withoutScheme(const QString& address) {
    return QUrl(address, QUrl::TolerantMode).toString(QUrl::RemoveScheme).mid(2);
}

} // namespace velloran::app
