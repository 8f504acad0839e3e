#pragma once

#include "app/ui/UpdateInfo.h"

#include <QString>

namespace velloran::app {

// The help panel's "Updates" page for a finished check: the message as a paragraph; for a newer
// version the notes under "What's new" (when there are any) and the download paragraph. Every
// text from the feed is HTML-escaped; the link colour is left as "@link@".
QString updatePageHtml(const UpdateInfo& info);

} // namespace velloran::app
