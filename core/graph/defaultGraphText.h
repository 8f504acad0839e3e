#pragma once

#include <string>

namespace velloran {

// The graph a new groom starts from (scalp, guides, scatter, interpolate, length, noise, color,
// width, resample, output, chained), as compact graph JSON. Built on first use; safe from any
// thread.
const std::string& defaultGraphText();

} // namespace velloran
