#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// The keys of a preset that are never part of its graph, in this order: "size", "about",
// "requires", "backdrops", "controls", "exposed".
const std::vector<std::string>& presetMetadataKeys();

// A preset file's JSON (indented by two spaces, UTF-8 unescaped) made from a graph text: its
// "version" first, "size" when above 0, "about" with the non-blank trimmed title, description
// and category, the other graph keys in their order (old preset metadata dropped), "backdrops"
// when a non-empty array, "controls" when the controls text is an object with members. Throws
// std::runtime_error "the preset is not a JSON object" for a graph text that is not one, and the
// JSON library's error for text that is not UTF-8.
std::string buildPresetJson(const std::string& graphText, std::optional<double> size,
                            const std::string& title, const std::string& description,
                            const std::string& category, const std::string& controlsText);

// The preset's graph as compact JSON, fitted to the target scalp size: the metadata keys
// dropped and the object elements of its "backdrops" kept as the last key. Throws as
// buildPresetJson does for the preset text.
std::string presetGraphText(const std::string& presetText, std::optional<double> targetSize);

// The same for a preset already read, as a document.
nlohmann::ordered_json presetGraph(nlohmann::ordered_json preset, std::optional<double> targetSize);

} // namespace velloran
