/*
 * Reads one node file into a listing entry, keeping a broken file listed with its error. The file
 * is read and normalised first; if only the normalising fails, the raw text is parsed leniently so
 * that the header can still be filled in. The label is settled last, as it falls back on the id
 * and then on the file name.
 */
#include "graph/readNodeFileHeader.h"

#include "graph/parseNodeFile.h"
#include "strands/asciiText.h"
#include "strands/readTextFile.h"
#include "strands/utf8Path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

std::string textOrEmpty(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void readHeader(LibraryNode& entry, const Json& file) {
    // The mere presence of "script" decides, whatever its value; everything else counts as a
    // compound.
    entry.kind = file.contains("script") ? "script" : "compound";
    entry.id = textOrEmpty(file, "id");
    entry.label = std::string(trimBlanks(textOrEmpty(file, "label")));
    entry.category = std::string(trimBlanks(textOrEmpty(file, "category")));
    entry.description = textOrEmpty(file, "description");
    entry.author = textOrEmpty(file, "author");
    entry.license = textOrEmpty(file, "license");
    entry.icon = textOrEmpty(file, "icon");
    const auto version = file.find("version");
    // 3000000000 gives 0, while 2.5 or a text leaves the entry's initial version in place.
    if (version != file.end() && version->is_number_integer()) {
        // Whole numbers outside int32 read as no version.
        const bool fits = version->is_number_unsigned()
                              ? version->get<std::uint64_t>() <= 0x7fffffffu
                              : version->get<std::int64_t>() >= -0x7fffffffLL - 1;
        entry.version = fits ? static_cast<int>(version->get<std::int64_t>()) : 0;
    }
}

} // namespace

LibraryNode readNodeFileHeader(const std::string& path) {
    LibraryNode entry;
    entry.path = path;
    std::replace(entry.path.begin(), entry.path.end(), '\\', '/');
    Json file;
    try {
        const std::string text = readTextFile(path);
        // A try of its own keeps the text within reach of its handler. When reading itself fails
        // there is no text, file stays null and the header is skipped.
        try {
            file = normalisedNodeFile(text);
            entry.definitionText = file.dump();
        } catch (const std::exception& error) {
            entry.error = error.what();
            // Parsing with exceptions off gives a discarded value for bad syntax, which fails the
            // is_object test below instead of throwing out of the handler.
            file = Json::parse(text, nullptr, false);
        }
    } catch (const std::exception& error) {
        entry.error = error.what();
    }
    if (file.is_object())
        readHeader(entry, file);
    if (entry.label.empty())
        entry.label = entry.id.empty() ? utf8FromPath(pathFromUtf8(path).stem()) : entry.id;
    return entry;
}

} // namespace velloran
