#pragma once

#include "app/document/PresetApplied.h"
#include "presets/PresetEntry.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace velloran::app {

class GroomDocument;

// Presets brought into an open groom and the groom's graph given out as a preset. The commands
// answer an empty text when done, else the message; `out` receives the record on success.

// The longest preset or pasted text taken, in bytes (4 MiB).
inline constexpr std::size_t presetTextLimit = 4u << 20;

// The text without outer spaces, tabs and line breaks and, when it then starts with "```",
// holds a line feed and ends with "```", without its fence lines.
std::string trimPresetText(const std::string& text);
// "about"."title" when a non-empty text, else `fallback`.
std::string presetTitleFromText(const nlohmann::ordered_json& preset, const std::string& fallback);
// The scalp's largest extent over the groom's scale factor; none without a scalp of some size.
std::optional<double> presetScalpSize(const GroomDocument& document);
// The record's factor and `fitted` from the preset's positive "size" and the scalp's size; left
// at 1 when either is unknown.
void presetSizeFactor(const GroomDocument& document, const nlohmann::ordered_json& preset,
                      PresetApplied& record);

// Replaces the whole graph by the preset's, fitted to the scalp and its controls bound, as one
// step "preset <title>"; the maps it needs are made first when `makeMaps`. "the text is bigger
// than any groom's graph", "no Velloran graph in the text (no \"nodes\")", the preset
// functions' messages, the edit's.
std::string applyPresetText(GroomDocument& document, const std::string& text, bool makeMaps,
                            PresetApplied* out = nullptr);
// applyPresetText of the file, titled after its stem when the preset has no title; `out`
// always receives the record. "cannot read <path>", and a file over the limit is refused
// without being read.
std::string applyPresetFile(GroomDocument& document, const std::string& path,
                            PresetApplied* out = nullptr);
// Inserts the preset's look as one Compound after `afterNode` (empty: before the Output), as
// one step "insert <title>"; the maps it needs are made first and stay when the insertion is
// refused. "cannot read <path>", "the preset is bigger than any groom's graph" (unread), "no
// Velloran graph in <path>", the insertion's messages.
std::string insertPresetFile(GroomDocument& document, const std::string& path,
                             const std::string& afterNode, PresetApplied* out = nullptr);
// The groom's graph as preset text, titled after the groom file ("groom" unsaved).
std::string copyGraphText(const GroomDocument& document);

// applyPresetText of clipboard text, making no maps. "the clipboard is empty"; "cannot paste
// the graph: " + the reason, also for the graph editor's copied nodes.
std::string pasteGraph(GroomDocument& document, const std::string& text,
                       PresetApplied* out = nullptr);
// "<title>: <n> node(s)", then the fitted factor as "%.3g" formats it and the maps made.
std::string presetReport(const PresetApplied& record);
// Writes the graph as "<name>.json" in the user preset folder, replacing the file in one step
// (with `overwrite`); `savedPath` receives its path. checkPresetName's messages, "no user
// preset folder (set VELLORAN_USER_PRESETS)", "a preset named <name> exists", "cannot write
// <path>" with an existing preset left whole.
std::string savePreset(GroomDocument& document, const std::string& name, bool overwrite,
                       std::string* savedPath = nullptr);

// VELLORAN_PRESET_PATH's folders, the user preset folder, the built-in one.
std::vector<std::string> presetSearchFolders();
// Every preset file of the search folders; throws the file system's error for a folder that
// fails while it is read.
std::vector<PresetEntry> loadPresetCatalog();

} // namespace velloran::app
