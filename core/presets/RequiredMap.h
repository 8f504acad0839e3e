#pragma once

#include <string>
#include <vector>

namespace velloran {

// A scalp map a preset needs in the groom (an element of its "requires"."maps").
struct RequiredMap {
    std::string name;          // as written, not trimmed
    std::string kind;          // "kind" when a text, else "guides"
    double value = 0.0;        // "value" when a number, else 0
    std::vector<double> color; // the numbers of "color" in order, others skipped
};

} // namespace velloran
