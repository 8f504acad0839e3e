#pragma once

#include <QString>

#include <string>

namespace velloran::app {

// How a status note names a brush symmetry: "Topology" for "topology", else "World " and the
// axis name in upper case ("World X").
QString symmetryLabel(const std::string& symmetry);

} // namespace velloran::app
