#pragma once

#include <QString>

#include <string>

namespace velloran::app {

// The caption of a parameter name: a space before every upper-case letter but the first
// character, the first character upper-cased and every later one lower-cased ("rootStiffness"
// gives "Root stiffness", "UV" gives "U v"). Only ASCII letters change; other UTF-8 bytes pass.
QString labelFromName(const std::string& name);

} // namespace velloran::app
