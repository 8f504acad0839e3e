#pragma once

#include <QFont>

namespace velloran::app {

// The font both rails write their names in.
QFont railFont();

} // namespace velloran::app
