#pragma once

#include "exchange/alembic/Pod.h"

#include <cstddef>
#include <string>

namespace velloran::abc::detail {

// Throws AlembicError "cannot read '<path>': <reason>".
[[noreturn]] void failRead(const std::string& path, const std::string& reason);

// Throws AlembicError "cannot read '<path>': '<name>' holds <type> values, not <wanted type>".
[[noreturn]] void failValueType(const std::string& path, const std::string& name, Pod stored,
                                std::size_t extent, Pod wanted, std::size_t components);

} // namespace velloran::abc::detail
