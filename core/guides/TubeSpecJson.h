#pragma once

#include "guides/CustomTubeShape.h"
#include "guides/TubeSpec.h"

#include <cstdint>
#include <string>

namespace velloran {

// `base` changed by the keys of a "tube" JSON object, applied in this order whatever their
// order in the text: "shape" (a built-in name or one of the library's), "width" (divided by
// widthScale when above 0), "aspect", "twist", "scaleWidth", "samples" (2 to 1024 values per
// list) and "smooth" ("width", "aspect", "twist" or "all", with "passes" 1 to 100, default 3,
// over at least minSamples values). Other keys are ignored. Throws std::invalid_argument
// naming the key and its rule; library may be null.
TubeSpec parseTubeSpec(const TubeSpec& base, const std::string& text, float widthScale,
                       uint64_t minSamples, const TubeShapeLibrary* library);

// The compact "tube" object: "aspect", "shape", "twist" and "width" (times widthScale), the
// lists always as arrays. extraTwist is not written.
std::string tubeSpecJson(const TubeSpec& spec, float widthScale);

} // namespace velloran
