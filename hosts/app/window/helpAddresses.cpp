/*
 * Supplies the help addresses and documentation folders, passing each configured address through
 * one filter. An address that fails it becomes empty, which is how the rest of the program knows
 * to hide it. The filter judges the text alone and contacts no site.
 */
#include "app/window/helpAddresses.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace velloran::app {
namespace {

QString realOrEmpty(const QString& address) { return isRealAddress(address) ? address : QString(); }

} // namespace

HelpAddresses offeredOnly(const HelpAddresses& addresses) {
    // The values are matched to the members by position, so this order must follow the struct's:
    // docs, donate, source, community.
    return {realOrEmpty(addresses.docs), realOrEmpty(addresses.donate),
            realOrEmpty(addresses.source), realOrEmpty(addresses.community)};
}

HelpAddresses builtInHelpAddresses() {
    return offeredOnly({QStringLiteral(VELLORAN_DOCS_URL), QStringLiteral(VELLORAN_DONATE_URL),
                        QStringLiteral(VELLORAN_SOURCE_URL),
                        QStringLiteral(VELLORAN_COMMUNITY_URL)});
}

bool isRealAddress(const QString& address) {
    // Strict parsing rejects a malformed address, where the tolerant mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1StringView("https") || url.host().isEmpty())
        return false;
    // Reserved names (RFC 2606 and 6761): no user should ever be sent to one.
    const QString host = url.host().toLower();
    static const QStringList reservedTopLevel = {QStringLiteral("invalid"),
                                                 QStringLiteral("example"), QStringLiteral("test"),
                                                 QStringLiteral("localhost")};
    static const QStringList reservedDomains = {QStringLiteral("example.com"),
                                                QStringLiteral("example.net"),
                                                QStringLiteral("example.org")};
    // A bare name or a numeric address (no top-level domain starts with a digit) is no site.
    const QString topLevel = host.section(QLatin1Char('.'), -1);
    // The top level is the text after the last dot, and is empty when the host ends in a dot.
    if (!host.contains(QLatin1Char('.')) || topLevel.isEmpty() || topLevel.front().isDigit() ||
        reservedTopLevel.contains(topLevel))
        return false;
    // The added dot limits the match to whole labels: "docs.example.com" is refused, but
    // "myexample.com" is not.
    for (const QString& domain : reservedDomains)
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return false;
    return true;
}

QString sourceTreeDocsFolder() { return QStringLiteral(VELLORAN_SOURCE_DIR "/docs"); }

HelpSources builtInHelpSources() {
    // The application object must exist before this call, since the first folder is taken from the
    // program's own location.
    return {
        builtInHelpAddresses(),
        {QCoreApplication::applicationDirPath() + QStringLiteral("/docs"), sourceTreeDocsFolder()}};
}

QString withoutScheme(const QString& address) {
    // Removing the scheme leaves "//host/path", and the first two characters are then cut. The
    // address must therefore have a host part.
    return QUrl(address, QUrl::TolerantMode).toString(QUrl::RemoveScheme).mid(2);
}

} // namespace velloran::app
