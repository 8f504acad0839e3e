#pragma once

#include "strands/PrototypeResolver.h"

#include <string>
#include <vector>

namespace velloran {

// The names of one node's prototype text that neither the built-in plates nor the resolver
// (may be empty) know, in order of first appearance, each once. The resolver is asked for every
// occurrence; a prototype it returns counts as known whether or not it is valid.
std::vector<std::string> missingPrototypes(const std::string& prototypeText,
                                           const PrototypeResolver& resolver);

} // namespace velloran
