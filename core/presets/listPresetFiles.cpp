#include "presets/listPresetFiles.h"

#include "presets/detail/forwardSlashes.h"
#include "presets/presetNames.h"
#include "strands/asciiText.h"
#include "strands/readTextFile.h"
#include "strands/utf8Path.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace velloran {

namespace fs = std::filesystem;

namespace {

// Records each ".json" regular file of the folder whose stem no earlier file had.
void collectPresetFiles(const std::string& folder, std::map<std::string, std::string>& found) {
    const fs::path directory = pathFromUtf8(folder);
    std::error_code error;
    if (!fs::is_directory(fs::status(directory, error)))
        return;
    fs::directory_iterator entries(directory, error);
    if (error)
        return;
    // Stepping throws: a folder that fails half-way must not give a silently short catalogue.
    for (; entries != fs::directory_iterator(); ++entries) {
        const fs::path& path = entries->path();
        std::error_code statusError;
        if (!fs::is_regular_file(fs::status(path, statusError)) || path.extension() != ".json")
            continue;
        found.try_emplace(utf8FromPath(path.stem()), detail::forwardSlashes(utf8FromPath(path)));
    }
}

// Reads a preset file's "about" texts while checking that the whole text is one JSON object,
// without building the document: listing reads every file of the folders. Later duplicate keys
// replace earlier ones, as in the document.
class AboutReader {
public:
    using Json = nlohmann::ordered_json;

    // The about member's texts (a value that is no text as none), or false when the text is not
    // a JSON object.
    bool read(const std::string& text) {
        return Json::sax_parse(text, this, nlohmann::detail::input_format_t::json, true, false) &&
               isObject_;
    }
    const std::optional<std::string>* member(const std::string& key) const {
        const auto it = members_.find(key);
        return it == members_.end() ? nullptr : &it->second;
    }

    bool null() { return value(std::nullopt); }
    bool boolean(bool) { return value(std::nullopt); }
    bool number_integer(Json::number_integer_t) { return value(std::nullopt); }
    bool number_unsigned(Json::number_unsigned_t) { return value(std::nullopt); }
    bool number_float(Json::number_float_t, const std::string&) { return value(std::nullopt); }
    bool string(std::string& text) { return value(std::move(text)); }
    bool binary(Json::binary_t&) { return value(std::nullopt); }
    bool start_object(std::size_t) {
        if (depth_ == 0)
            isObject_ = true;
        if (depth_ == 1 && topKeyIsAbout_) {
            members_.clear();
            inAbout_ = true;
        } else {
            value(std::nullopt);
        }
        ++depth_;
        return true;
    }
    bool key(std::string& key) {
        if (depth_ == 1) {
            topKeyIsAbout_ = key == "about";
            inAbout_ = false;
            // A later "about" replaces an earlier one, whatever it holds.
            if (topKeyIsAbout_)
                members_.clear();
        } else if (depth_ == 2 && inAbout_) {
            aboutKey_ = std::move(key);
        }
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        value(std::nullopt);
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    // A value starting at the current depth: an about member's when directly inside "about".
    bool value(std::optional<std::string> text) {
        if (depth_ == 2 && inAbout_)
            members_[aboutKey_] = std::move(text);
        return true;
    }

    int depth_ = 0;
    bool isObject_ = false;
    bool topKeyIsAbout_ = false;
    bool inAbout_ = false;
    std::string aboutKey_;
    std::map<std::string, std::optional<std::string>> members_;
};

// The about member's text of that key, trimmed, into `field` when it is a non-blank text.
void takeAboutText(const AboutReader& about, const char* key, std::string& field) {
    const std::optional<std::string>* text = about.member(key);
    if (text == nullptr || !*text)
        return;
    const std::string_view trimmed = trimBlanks(**text);
    if (!trimmed.empty())
        field = std::string(trimmed);
}

} // namespace

std::vector<PresetEntry> listPresetFiles(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> found; // ordered by name in byte order
    for (const std::string& folder : folders)
        collectPresetFiles(folder, found);
    std::vector<PresetEntry> catalogue;
    catalogue.reserve(found.size());
    for (const auto& [name, path] : found)
        catalogue.push_back(readPresetEntry(name, path));
    return catalogue;
}

PresetEntry readPresetEntry(const std::string& name, const std::string& path) {
    PresetEntry entry{name, presetTitle(name), {}, {}, path};
    AboutReader about;
    try {
        if (!about.read(readTextFile(path)))
            throw std::runtime_error("the preset is not a JSON object");
    } catch (const std::exception& error) {
        entry.description = std::string("Cannot be read: ") + error.what();
        return entry;
    }
    takeAboutText(about, "title", entry.title);
    takeAboutText(about, "description", entry.description);
    takeAboutText(about, "category", entry.category);
    return entry;
}

} // namespace velloran
