/*
 * Routes one scheme's addresses to the object through QDesktopServices from construction until
 * destruction.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

namespace velloran::app::windowtest {

UrlCatcher::UrlCatcher(const QString& scheme) : scheme_(scheme) {
    // Qt finds the slot by this name at run time, so a renamed open() would need the string
    // changed too.
    QDesktopServices::setUrlHandler(scheme_, this, "open");
}

UrlCatcher::~UrlCatcher() { QDesktopServices::unsetUrlHandler(scheme_); }

} // namespace velloran::app::windowtest
