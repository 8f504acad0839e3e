#pragma once

#include <stdexcept>
#include <string>

namespace velloran::abc {

// The one error of the Alembic layer: reading, writing and bad arguments alike. Readers say
// "cannot read '<path>': <reason>", writers "cannot create '<path>': ..." or
// "cannot write '<path>': ...".
class AlembicError : public std::runtime_error {
public:
    explicit AlembicError(const std::string& message) : std::runtime_error(message) {}
    explicit AlembicError(const char* message) : std::runtime_error(message) {}
};

} // namespace velloran::abc
