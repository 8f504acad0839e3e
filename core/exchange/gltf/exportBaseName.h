#pragma once

#include <string>

namespace velloran {

// The name a card export gives its root node and the prefix of its meshes: the target's stem
// with every byte other than A-Z, a-z, 0-9 and "_" replaced by "_", with "groom" in front when
// that is empty or begins with a digit ("2 heads.glb" gives "groom2_heads").
std::string exportBaseName(const std::string& target);

} // namespace velloran
