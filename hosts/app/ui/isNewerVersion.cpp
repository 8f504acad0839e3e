/*
 * Asks compareVersions for the order and turns its std::invalid_argument into false, so a
 * malformed text raises no exception.
 */
#include "app/ui/isNewerVersion.h"

#include "app/ui/compareVersions.h"

#include <stdexcept>

namespace velloran::app {

bool isNewerVersion(const QString& candidate, const QString& current) {
    try {
        return compareVersions(candidate.toStdString(), current.toStdString()) > 0;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

} // namespace velloran::app
