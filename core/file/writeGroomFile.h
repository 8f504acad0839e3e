#pragma once

#include "file/GroomFile.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The .groom text of the record: one line of compact JSON, keys sorted, number arrays printed
// by the float printer. Throws GroomFileError (a non-finite float, a section text that does not
// parse, an up axis other than "Y" or "Z", text that is not UTF-8).
std::string groomFileJson(const GroomFile& groom);

// Writes the text next to the target and moves it over the target in one step, so that a
// failed save leaves the previous file as it was and no temporary behind. Throws GroomFileError
// "cannot write '<path>': <reason>" or "cannot replace '<path>': <reason>", the reason as the
// system gives it ("Permission denied", "Not a directory", "No space left on device").
void writeGroomFile(const std::string& path, const GroomFile& groom);

// Null for a blank section text, else its parsed value. Throws GroomFileError
// "groom file: invalid <name> JSON: <message>".
nlohmann::json parseSectionText(const std::string& text, const std::string& name);

} // namespace velloran
