/*
 * Turns the JSON text of a card map preset into a checked CardMapPreset, and a preset back into
 * text. Parsing runs in three stages, each with its own error text: JSON syntax, then reading the
 * keys with defaults for missing ones, then the validation, which callers can also run alone on a
 * preset built in memory. The validation returns its finding as text, and the parser turns that
 * text into an exception. Writing does not validate.
 */
#include "cards/cardMapPresetText.h"

#include "cards/mapFileNames.h"
#include "cards/parseMapChannel.h"
#include "images/imageFormats.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

// Compares the file only with those before it, so a clash between two names is reported at the
// later one. `index` must be within `preset.files`; an empty result means the file passes.
std::string fileProblem(const CardMapPreset& preset, std::size_t index) {
    const CardMapFile& file = preset.files[index];
    if (!isValidFileName(file.map))
        return "'" + file.map + "' can't be in a file name";
    // Names that differ only in ASCII case count as equal, because on a case-insensitive file
    // system "Color" and "color" would be one file and the second map would overwrite the first.
    const std::string lower = toLowerAscii(file.map);
    for (std::size_t earlier = 0; earlier < index; ++earlier)
        if (toLowerAscii(preset.files[earlier].map) == lower)
            return "two files named " + file.map;
    if (file.channels.empty() || file.channels.size() > 4)
        return file.map + ": 1 to 4 channels, not " + std::to_string(file.channels.size());
    if (file.colorSpace != "auto" && file.colorSpace != "srgb" && file.colorSpace != "linear")
        return file.map + ": the color space is auto, srgb or linear, not '" + file.colorSpace +
               "'";
    // Optional channels must form the tail of the list: required, optional, optional passes, while
    // required, optional, required stops at the third channel.
    bool optionalSeen = false;
    for (const std::string& spec : file.channels) {
        MapChannelSource channel;
        // A channel that can't be parsed becomes a returned message with the file's name in front;
        // exceptions other than std::invalid_argument pass through.
        try {
            channel = parseMapChannel(spec);
        } catch (const std::invalid_argument& e) {
            return file.map + ": " + e.what();
        }
        if (optionalSeen && !channel.optional)
            return file.map + ": a channel only there when the groom has it ('?') comes last";
        optionalSeen = optionalSeen || channel.optional;
    }
    return {};
}

// A JSON number as an int32: outside that range (or not finite) it becomes 0, which no format
// allows.
int32_t bitDepthOf(const nlohmann::json& value) {
    const double depth = value.get<double>();
    // The range test is negated as a whole so that NaN, which fails both comparisons, also gives
    // 0. It must come before the cast, since casting an out-of-range double to int32_t is
    // undefined behaviour.
    if (!(depth >= std::numeric_limits<int32_t>::min() &&
          depth <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(depth);
}

// The fallback stands in only for a missing key. A key that is present with another type, null
// included, makes get throw, and parseCardMapPreset reports that as "not a card map preset".
std::string stringOr(const nlohmann::json& object, const char* key, const char* fallback) {
    const auto it = object.find(key);
    return it == object.end() ? std::string(fallback) : it->get<std::string>();
}

CardMapFile readFile(const nlohmann::json& element) {
    if (!element.is_object())
        throw std::runtime_error("a files entry is not an object");
    CardMapFile file;
    file.map = stringOr(element, "map", "");
    // A missing list leaves the channels empty, which the validation reports later. A channel
    // written as the number 1 is kept as the text "1", so parseMapChannel has one input type to
    // deal with.
    if (const auto channels = element.find("channels"); channels != element.end())
        for (const nlohmann::json& channel : *channels)
            file.channels.push_back(channel.is_string() ? channel.get<std::string>()
                                                        : channel.dump());
    file.colorSpace = toLowerAscii(stringOr(element, "colorSpace", "auto"));
    return file;
}

// The preset's keys as its file holds them; the format as written.
CardMapPreset readPresetObject(const nlohmann::json& object, std::string& formatAsWritten) {
    CardMapPreset preset;
    preset.name = stringOr(object, "name", "");
    preset.description = stringOr(object, "description", "");
    // The text as written is handed back separately because normalising turns an unknown format
    // into an empty string, which would be useless in an error message.
    formatAsWritten = stringOr(object, "format", "tga");
    preset.format = normalizeImageFormat(formatAsWritten);
    // Without the key the preset keeps the default bit depth of CardMapPreset.
    if (const auto depth = object.find("bitDepth"); depth != object.end())
        preset.bitDepth = bitDepthOf(*depth);
    preset.normal = toLowerAscii(stringOr(object, "normal", "opengl"));
    const auto files = object.find("files");
    if (files == object.end() || !files->is_array())
        throw std::runtime_error("no \"files\" list");
    for (const nlohmann::json& element : *files)
        preset.files.push_back(readFile(element));
    return preset;
}

} // namespace

std::string validateCardMapPreset(const CardMapPreset& preset) {
    if (trimBlanks(preset.name).empty())
        return "the preset has no name";
    if (preset.files.empty())
        return "the preset writes no files";
    if (normalizeImageFormat(preset.format).empty())
        return "unknown format '" + preset.format + "'";
    // The allowed depths depend on the format, so this follows the format check. The 0 that
    // bitDepthOf gives for an out-of-range number is turned down here.
    const std::vector<int> depths = imageFormatBitDepths(preset.format);
    if (std::find(depths.begin(), depths.end(), preset.bitDepth) == depths.end())
        return preset.format + " has no " + std::to_string(preset.bitDepth) + "-bit form";
    if (preset.normal != "opengl" && preset.normal != "directx")
        return "the normal is opengl or directx, not '" + preset.normal + "'";
    for (std::size_t i = 0; i < preset.files.size(); ++i)
        if (std::string problem = fileProblem(preset, i); !problem.empty())
            return problem;
    return {};
}

CardMapPreset parseCardMapPreset(std::string_view text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    if (!document.is_object())
        throw std::runtime_error("a card map preset is a JSON object");
    CardMapPreset preset;
    std::string formatAsWritten;
    // The broad catch gives the JSON library's type errors and the runtime errors thrown while
    // reading keys the same prefix.
    try {
        preset = readPresetObject(document, formatAsWritten);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("not a card map preset: ") + e.what());
    }
    // Tested before the validation, whose own message would quote the normalised, now empty,
    // format instead of what the file says.
    if (preset.format.empty())
        throw std::runtime_error("unknown format " + formatAsWritten);
    if (const std::string problem = validateCardMapPreset(preset); !problem.empty())
        throw std::runtime_error(problem);
    return preset;
}

std::string cardMapPresetJson(const CardMapPreset& preset) {
    nlohmann::json files = nlohmann::json::array();
    for (const CardMapFile& file : preset.files) {
        nlohmann::json entry = {{"channels", file.channels}, {"map", file.map}};
        // "auto" is left out because readFile fills it in again when the key is missing, so a
        // round trip keeps the value.
        if (file.colorSpace != "auto")
            entry["colorSpace"] = file.colorSpace;
        files.push_back(std::move(entry));
    }
    nlohmann::json object = {{"bitDepth", preset.bitDepth},
                             {"files", std::move(files)},
                             {"format", preset.format},
                             {"name", preset.name},
                             {"normal", preset.normal}};
    if (!preset.description.empty())
        object["description"] = preset.description;
    // The library's default object type stores keys in sorted order, so the order of the
    // initialiser above has no effect on the text. dump throws when a string is not valid UTF-8.
    return object.dump(2);
}

} // namespace velloran
