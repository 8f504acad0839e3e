#pragma once

#include <string>

namespace velloran {

// One message of preparing or evaluating a groom: a failure (a section that could not be read,
// an evaluation that threw) or advice.
struct SessionMessage {
    std::string text;
    bool error = false;

    bool operator==(const SessionMessage&) const = default;
};

} // namespace velloran
