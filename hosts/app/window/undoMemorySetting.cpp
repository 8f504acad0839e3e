/*
 * Keeps the undo limit in QSettings as megabytes, hands it out in bytes and words it for display.
 */
#include "app/window/undoMemorySetting.h"

#include "app/document/GroomDocument.h"
#include "app/window/windowSettingsKeys.h"

#include <QSettings>

namespace velloran::app {

uint64_t storedUndoMemoryLimit() {
    bool isNumber = false;
    const qlonglong megabytes = QSettings().value(undoMemorySettingsKey).toLongLong(&isNumber);
    // A missing key fails the conversion too, so it takes this same path.
    if (!isNumber || megabytes <= 0)
        return GroomDocument::defaultUndoMemoryLimit;
    // Widened before the shift: 64 becomes 67108864 bytes.
    return uint64_t(megabytes) << 20;
}

void storeUndoMemoryLimit(int megabytes) { QSettings().setValue(undoMemorySettingsKey, megabytes); }

QString undoMemoryText(int megabytes) {
    // Only whole gigabytes change unit: 1024 gives "1 GB", 1536 stays "1536 MB".
    if (megabytes >= 1024 && megabytes % 1024 == 0)
        return QStringLiteral("%1 GB").arg(megabytes / 1024);
    return QStringLiteral("%1 MB").arg(megabytes);
}

} // namespace velloran::app
