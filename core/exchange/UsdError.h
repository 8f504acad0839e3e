#pragma once

#include <stdexcept>

namespace velloran {

// Every failure of the USD writer and its spools; carries only its message.
class UsdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velloran
