#pragma once

#include <string>

namespace velloran {

// An Alembic object name made from a group name: every byte other than a-z, A-Z, 0-9, '-' and
// '_' becomes '_' (each byte of a multi-byte character on its own); empty gives "group".
std::string alembicObjectName(const std::string& name);

} // namespace velloran
