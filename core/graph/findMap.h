#pragma once

#include <string>

namespace velloran {

struct EvalContext;
struct MapCatalogEntry;

// The "maps" catalogue's entry of that name; null for an empty name, without a catalogue or when
// it lacks the name. Valid while the context's inputs live.
const MapCatalogEntry* findMap(const EvalContext& context, const std::string& name);

} // namespace velloran
