#pragma once

#include <QColor>

namespace velloran::app::theme::detail {

// The colour when it resolved, else the fallback.
inline QColor validOr(const QColor& colour, const QColor& fallback) {
    return colour.isValid() ? colour : fallback;
}

} // namespace velloran::app::theme::detail
