#pragma once

#include <cstdint>
#include <string>

namespace velloran {

struct EvalContext;

// The content the named region map stands for: a catalogue texture's file, else the scalp's
// colour set of that name, and the image file the name itself may be. 0 for an empty name.
uint64_t regionMapHash(const EvalContext& context, const std::string& name);

} // namespace velloran
