/*
 * Moves preset graphs into and out of a groom document: applying, inserting, pasting, copying and
 * saving. Incoming text is checked against presetTextLimit and parsed, the maps it asks for are
 * made where the command allows it, and the graph is then changed inside one document.edit call.
 * The scalp's size is passed along so that a preset made on another scalp can be fitted. The
 * commands return an empty string on success and a message for the user otherwise, while a
 * PresetApplied record gathers what presetReport later puts into words.
 */
#include "app/document/Presets.h"

#include "app/document/GroomDocument.h"
#include "app/document/builtInPresetFolder.h"
#include "app/document/forwardSlashes.h"
#include "mesh/ScalpMesh.h"
#include "presets/insertPresetGraph.h"
#include "presets/listPresetFiles.h"
#include "presets/presetControls.h"
#include "presets/presetFolders.h"
#include "presets/presetJson.h"
#include "presets/presetNames.h"
#include "presets/readPresetMaps.h"
#include "presets/scalpExtent.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/readTextFile.h"
#include "strands/replaceFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace velloran::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* noGraphInText = "no Velloran graph in the text (no \"nodes\")";

// The four characters JSON itself counts as white space, tested without the locale; a no-break
// space, for one, is not trimmed.
bool isPresetSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parse of a text that is an object with a "nodes" array; null otherwise.
nlohmann::ordered_json parsePreset(const std::string& text) {
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // and so ends as null below.
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(text, nullptr, false);
    const auto nodes = preset.is_object() ? preset.find("nodes") : preset.end();
    if (!preset.is_object() || nodes == preset.end() || !nodes->is_array())
        return nullptr;
    return preset;
}

// Whether the file is known to be longer than the preset limit; a size that cannot be read is
// left to the reader.
bool fileOverPresetLimit(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fs::u8path(path), error);
    // On failure file_size returns the largest uintmax_t, which would pass for an oversized file,
    // so the error is tested first.
    return !error && size > presetTextLimit;
}

// Drops only the last extension: "soft.v2.json" gives "soft.v2". The result is UTF-8 bytes in a
// plain std::string.
std::string stemOf(const std::string& path) {
    const std::u8string stem = fs::u8path(path).stem().u8string();
    return {stem.begin(), stem.end()};
}

// The checks of applied and pasted text: the message, else empty with the trimmed text and its
// parse.
std::string readPresetText(const std::string& text, std::string& trimmed,
                           nlohmann::ordered_json& preset) {
    // The limit counts bytes before trimming, so surrounding spaces and fences count too; a text
    // of exactly the limit passes.
    if (text.size() > presetTextLimit)
        return "the text is bigger than any groom's graph";
    trimmed = trimPresetText(text);
    preset = parsePreset(trimmed);
    return preset.is_null() ? noGraphInText : "";
}

// applyPresetText past the checks of the text: the trimmed text and its parse.
std::string applyParsedPreset(GroomDocument& document, const std::string& text,
                              const nlohmann::ordered_json& preset, bool makeMaps,
                              PresetApplied* out) {
    // Filled locally and moved to out only at the end, so a refused preset leaves the caller's
    // record untouched.
    PresetApplied record;
    record.title = presetTitleFromText(preset, "the graph");
    if (makeMaps)
        document.createPresetMaps(text, record);
    // Empty without a usable scalp; the graph and the controls are then read with no size to fit
    // to.
    const std::optional<double> size = presetScalpSize(document);
    presetSizeFactor(document, preset, record);

    std::string graph;
    try {
        const std::string controls = readPresetControls(text, size);
        // The controls are worked into the graph that presetGraph returns for this size, not into
        // the preset's own nodes. An exception from any of these steps becomes the returned
        // message, before the document's graph is touched.
        graph = applyPresetControlsToGraph(presetGraph(preset, size).dump(), controls);
    } catch (const std::exception& error) {
        return error.what();
    }
    // The whole graph is replaced. It passes through text because the document holds a plain json,
    // while the preset is an ordered_json.
    std::string message = document.edit("preset " + record.title, [&](nlohmann::json& current) {
        current = nlohmann::json::parse(graph);
    });
    if (!message.empty())
        return message;
    // Counted after the edit, so this is the new graph's number of nodes.
    record.nodes = document.nodes().size();
    if (out)
        *out = std::move(record);
    return {};
}

} // namespace

// Strips outer white space, then one pair of Markdown code fences. "```json" and "```" around a
// line {} leave "{}" with its line feed, which JSON ignores. A text with only one of the two
// fences comes back with that fence still on it.
std::string trimPresetText(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isPresetSpace(text[begin]))
        ++begin;
    while (end > begin && isPresetSpace(text[end - 1]))
        --end;
    std::string trimmed = text.substr(begin, end - begin);
    // Opening and closing fences cannot overlap: the line feed lies between them.
    const std::size_t lineFeed = trimmed.find('\n');
    // The rfind at position 0 is a starts-with test. It has to come first: a text that passes it
    // has at least three characters, so size() - 3 cannot wrap around.
    if (trimmed.rfind("```", 0) != 0 || lineFeed == std::string::npos ||
        trimmed.compare(trimmed.size() - 3, 3, "```") != 0)
        return trimmed;
    return trimmed.substr(lineFeed + 1, trimmed.size() - 3 - (lineFeed + 1));
}

// A missing, empty or non-text title gives the fallback; passing "" as fallback therefore tells
// whether the preset has a title at all.
std::string presetTitleFromText(const nlohmann::ordered_json& preset, const std::string& fallback) {
    if (!preset.is_object())
        return fallback;
    const auto about = preset.find("about");
    if (about == preset.end() || !about->is_object())
        return fallback;
    const auto title = about->find("title");
    if (title == about->end() || !title->is_string() ||
        title->get_ref<const std::string&>().empty())
        return fallback;
    return title->get<std::string>();
}

std::optional<double> presetScalpSize(const GroomDocument& document) {
    const std::shared_ptr<ScalpMesh>& scalp = document.scene->file().scalp;
    const std::optional<double> extent = scalp ? scalpExtent(*scalp) : std::nullopt;
    if (!extent)
        return std::nullopt;
    // Divides the session's scale out of the mesh's extent: an extent of 30 at a scale factor of 2
    // is a size of 15. A factor of zero gives infinity or NaN, which the next test turns into no
    // size.
    const double size = *extent / document.session().scaleFactor();
    if (!std::isfinite(size) || size <= 0.0)
        return std::nullopt;
    return size;
}

// Only records the ratio for the report; the graph itself is fitted elsewhere, from the scalp
// size. On each early return the record keeps what it held, for a new one a factor of 1 and not
// fitted.
void presetSizeFactor(const GroomDocument& document, const nlohmann::ordered_json& preset,
                      PresetApplied& record) {
    if (!preset.is_object())
        return;
    const auto made = preset.find("size");
    if (made == preset.end() || !made->is_number() || made->get<double>() <= 0.0)
        return;
    const std::optional<double> size = presetScalpSize(document);
    if (!size)
        return;
    // A scalp of size 15 and a preset made at 10 give 1.5. The test above keeps the divisor over
    // zero.
    record.sizeFactor = *size / made->get<double>();
    record.fitted = std::abs(record.sizeFactor - 1.0) >= 1e-6;
}

void GroomDocument::createPresetMaps(const std::string& text, PresetApplied& record) {
    for (const RequiredMap& map : readPresetMaps(text)) {
        // A map that already has this name is kept as it is, whatever its kind, and is not
        // reported as made.
        if (findMap(map.name))
            continue;
        const float value = static_cast<float>(map.value);
        std::array<float, 4> rgba{value, value, value, 1.0f};
        // The colour overwrites as many components as it has, at most four. With value 0.5 and the
        // colour 0.2, 0.4, 0.6, the result is 0.2, 0.4, 0.6 and alpha 1; without a colour it is
        // 0.5 three times and alpha 1.
        for (std::size_t i = 0; i < map.color.size() && i < rgba.size(); ++i)
            rgba[i] = static_cast<float>(map.color[i]);
        // A non-empty result leaves the map out of mapsMade, and the loop goes on with the next
        // one.
        if (createMap(map.name, map.kind, !map.color.empty(), value, 1024, rgba).empty())
            record.mapsMade.push_back(map.name);
    }
}

std::string applyPresetText(GroomDocument& document, const std::string& text, bool makeMaps,
                            PresetApplied* out) {
    std::string trimmed;
    nlohmann::ordered_json preset;
    if (std::string refused = readPresetText(text, trimmed, preset); !refused.empty())
        return refused;
    // The trimmed text is handed on, not the raw one: the maps and controls are read from the text
    // again, and fences would get in the way.
    return applyParsedPreset(document, trimmed, preset, makeMaps, out);
}

std::string applyPresetFile(GroomDocument& document, const std::string& path, PresetApplied* out) {
    PresetApplied record;
    std::string message;
    // Tested before reading, so that an oversized file is not loaded; readPresetText tests the
    // length again on what was really read.
    if (fileOverPresetLimit(path)) {
        message = "the text is bigger than any groom's graph";
    } else {
        try {
            std::string trimmed;
            nlohmann::ordered_json preset;
            message = readPresetText(velloran::readTextFile(path), trimmed, preset);
            if (message.empty())
                message = applyParsedPreset(document, trimmed, preset, true, &record);
            // Without a title of its own the preset was applied as "the graph"; the record then
            // takes a title made from the file name, while the edit keeps its label.
            if (message.empty() && presetTitleFromText(preset, "").empty())
                record.title = presetTitle(stemOf(path));
        } catch (const std::exception& error) {
            message = error.what();
        }
    }
    // Unlike applyPresetText, this writes out on failure too; a refused preset puts default values
    // there.
    if (out)
        *out = std::move(record);
    return message;
}

std::string insertPresetFile(GroomDocument& document, const std::string& path,
                             const std::string& afterNode, PresetApplied* out) {
    if (fileOverPresetLimit(path))
        return "the preset is bigger than any groom's graph";
    std::string text;
    try {
        text = velloran::readTextFile(path);
    } catch (const std::exception& error) {
        return error.what();
    }
    if (text.size() > presetTextLimit)
        return "the preset is bigger than any groom's graph";
    const nlohmann::ordered_json preset = parsePreset(text);
    if (preset.is_null())
        return "no Velloran graph in " + path;

    const std::string stem = stemOf(path);
    PresetApplied record;
    record.title = presetTitleFromText(preset, presetTitle(stem));
    record.afterNode = afterNode;
    // Maps the preset needs are made before its nodes enter the graph.
    document.createPresetMaps(text, record);
    presetSizeFactor(document, preset, record);
    const std::optional<double> size = presetScalpSize(document);

    std::string compound;
    // The present graph goes in as text and the combined one comes back. The name of the new
    // Compound arrives through the pointer while the edit runs, so it can be read only afterwards.
    std::string message = document.edit("insert " + record.title, [&](nlohmann::json& graph) {
        graph = nlohmann::json::parse(
            insertPresetGraph(graph.dump(), text, size, afterNode, splitWords(stem), &compound));
    });
    if (!message.empty())
        return message;
    record.nodes = document.nodes().size();
    record.compoundName = compound;
    if (out)
        *out = std::move(record);
    return {};
}

// The name is the document's file name without extension: curly.json gives "Copied from curly
// (Velloran)". A document without a path is called "groom".
std::string copyGraphText(const GroomDocument& document) {
    const std::string name =
        document.filePath.empty() ? std::string("groom") : stemOf(document.filePath);
    return buildPresetJson(document.graphJson.dump(), presetScalpSize(document), name,
                           "Copied from " + name + " (Velloran)", "Shared", "");
}

std::string pasteGraph(GroomDocument& document, const std::string& text, PresetApplied* out) {
    // Also true for an empty text. Tested first so that an empty clipboard gets its own message,
    // without the "cannot paste" prefix, instead of the one about a missing graph.
    bool blank = true;
    for (char c : text)
        blank = blank && isPresetSpace(c);
    if (blank)
        return "the clipboard is empty";
    std::string trimmed;
    nlohmann::ordered_json preset;
    std::string message = readPresetText(text, trimmed, preset);
    // The graph editor's copied nodes also hold "nodes": pasting them here would drop the groom.
    if (message.empty() && preset.contains("velloranNodes"))
        message = "the clipboard holds copied nodes, not a graph";
    if (message.empty())
        message = applyParsedPreset(document, trimmed, preset, false, out);
    return message.empty() ? message : "cannot paste the graph: " + message;
}

std::string presetReport(const PresetApplied& record) {
    std::string report = record.title + ": " + std::to_string(record.nodes) +
                         (record.nodes == 1 ? " node" : " nodes");
    if (record.fitted) {
        char factor[32];
        // Three significant digits without trailing zeros: 1.23456 gives "1.23" and 1.5 stays
        // "1.5". A fitted factor close to 1, such as 1.0004, shows as "1". to_chars writes no
        // terminating zero, so written.ptr marks the end.
        const std::to_chars_result written = std::to_chars(
            factor, factor + sizeof factor, record.sizeFactor, std::chars_format::general, 3);
        report += ", sizes fitted to this scalp (x" + std::string(factor, written.ptr) + ")";
    }
    if (!record.mapsMade.empty()) {
        report += record.mapsMade.size() == 1 ? ", made the map " : ", made the maps ";
        for (std::size_t i = 0; i < record.mapsMade.size(); ++i)
            report += (i ? ", " : "") + record.mapsMade[i];
    }
    return report;
}

std::string savePreset(GroomDocument& document, const std::string& name, bool overwrite,
                       std::string* savedPath) {
    if (std::string refused = checkPresetName(name); !refused.empty())
        return refused;
    const std::string folder = userPresetFolder();
    if (folder.empty())
        return "no user preset folder (set VELLORAN_USER_PRESETS)";
    // The extension is appended to the name rather than replaced, so "v1.2" becomes "v1.2.json".
    const fs::path path = fs::u8path(folder) / fs::u8path(name + ".json");
    const std::u8string pathText = path.generic_u8string();
    const std::string shown = forwardSlashes({pathText.begin(), pathText.end()});
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing preset.
    if (!overwrite && fs::exists(fs::symlink_status(path, error)))
        return "a preset named " + name + " exists";

    std::string text;
    try {
        // Built in full before the disk is touched: a failure here leaves no new folder and an old
        // preset unchanged.
        text =
            buildPresetJson(document.graphJson.dump(), presetScalpSize(document), "", "", "", "");
    } catch (const std::exception& failure) {
        return failure.what();
    }
    // Leaves exactly one line feed at the end, however many the builder wrote.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    text += '\n';

    // The error is not examined here; the write that follows decides the outcome.
    fs::create_directories(path.parent_path(), error);
    try {
        writeFileReplacing(path, [&](std::ostream& out) { out << text; });
    } catch (const std::exception&) {
        return "cannot write " + shown;
    }
    if (savedPath)
        *savedPath = shown;
    return {};
}

// The user folder goes first, the built-in one second. The user folder may be an empty text, which
// savePreset refuses but which is passed on here as it is.
std::vector<std::string> presetSearchFolders() {
    return presetFolders(userPresetFolder(), builtInPresetFolder());
}

// Looks the folders up again at each call; no list is kept here in between.
std::vector<PresetEntry> loadPresetCatalog() { return listPresetFiles(presetSearchFolders()); }

} // namespace velloran::app
