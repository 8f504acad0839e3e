#pragma once

#include "cards/CardMapOptions.h"
#include "cards/CardMapPreset.h"
#include "cards/CardMaps.h"

#include <string>
#include <vector>

namespace velloran {

// Writes one image per file of the preset into the folder (created when missing), named by the
// options' pattern with `name`, in the preset's or the overriding format and bit depth, and
// returns the paths written ('/' separators). A file whose channels are all absent is not
// written. Throws std::runtime_error with the validation's message, "unknown format '<f>':
// tga, png, tiff or exr", "<format> has no <n>-bit form", "'<base>' can't be a file name" or
// the image writer's errors; files written before a failure stay.
std::vector<std::string> writeMapImage(const CardMaps& maps, const CardMapPreset& preset,
                                       const CardMapOptions& options, const std::string& folder,
                                       const std::string& name);

} // namespace velloran
