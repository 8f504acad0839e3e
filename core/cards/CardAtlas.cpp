/*
 * Converts a card atlas to JSON text and back. Writing builds one object per card and dumps the
 * list beside a version number. Reading parses the text, requires the card list and fills one
 * entry per element in order; a key the element lacks keeps its default, while unknown keys and
 * the version are ignored.
 */
#include "cards/CardAtlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velloran {

namespace {

using Json = nlohmann::json;

Json entryJson(const CardAtlas::Entry& entry) {
    Json object = Json::object();
    object["node"] = entry.node;
    object["strands"] = entry.strands;
    Json cell = Json::array();
    for (const float value : entry.cell)
        cell.push_back(static_cast<double>(value));
    object["cell"] = std::move(cell);
    object["mirrored"] = entry.mirrored;
    object["textureWidth"] = static_cast<double>(entry.textureWidth);
    object["flyaway"] = entry.flyaway;
    object["feather"] = entry.feather;
    // Leaving the key out loses nothing: an entry read without it gets the same empty list.
    if (!entry.colors.empty()) {
        Json colors = Json::array();
        for (const Vec3f& c : entry.colors)
            colors.push_back(
                {static_cast<double>(c.x), static_cast<double>(c.y), static_cast<double>(c.z)});
        object["colors"] = std::move(colors);
    }
    return object;
}

// The parser stores whole numbers as unsigned, negative ones as signed, and those with a fraction
// or exponent, or too large for 64 bits, as floats. So 7, 7.0 and 7e0 all read as 7, while -1 and
// 2.5 fall through to the throw.
uint64_t strandId(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    if (value.is_number_integer()) {
        if (value.get<int64_t>() >= 0)
            return static_cast<uint64_t>(value.get<int64_t>());
    } else if (value.is_number_float()) {
        // 2^64 is the first double past the largest id.
        const double d = value.get<double>();
        // The range is tested before the cast because converting a double that uint64_t cannot
        // hold is undefined.
        if (d >= 0.0 && d < 18446744073709551616.0 && std::floor(d) == d)
            return static_cast<uint64_t>(d);
    } else {
        return value.get<uint64_t>(); // the library's type error
    }
    throw std::runtime_error("card atlas: a strand id is not a whole number of 0 or more");
}

// The writer's dump turns a non-finite float into null, so a null among the values marks a number
// that was lost.
bool holdsNull(const Json& array) {
    return std::any_of(array.begin(), array.end(), [](const Json& v) { return v.is_null(); });
}

// One null discards all four values: [0, null, 1, 1] gives the whole fallback, never a mix of the
// two.
std::array<float, 4> readCell(const Json& cell, const std::array<float, 4>& fallback) {
    if (!cell.is_array() || cell.size() != 4 || holdsNull(cell))
        return fallback;
    return {cell[0].get<float>(), cell[1].get<float>(), cell[2].get<float>(), cell[3].get<float>()};
}

// All or nothing: a null colour or component drops the colours already read too, so [[1, 0, 0],
// null] gives an empty list.
std::vector<Vec3f> readColors(const Json& colors) {
    std::vector<Vec3f> result;
    result.reserve(colors.size());
    for (const Json& color : colors) {
        if (color.is_null())
            return {};
        color.get_ref<const Json::array_t&>(); // the library's type error for a non-array
        // at() throws for a colour of fewer than three components; a fourth is ignored.
        const Json& r = color.at(0);
        const Json& g = color.at(1);
        const Json& b = color.at(2);
        if (r.is_null() || g.is_null() || b.is_null())
            return {};
        result.push_back({r.get<float>(), g.get<float>(), b.get<float>()});
    }
    return result;
}

CardAtlas::Entry readEntry(const Json& element) {
    const auto& object = element.get_ref<const Json::object_t&>();
    CardAtlas::Entry entry;
    // Null only for an absent key. A key present with a JSON null still gives a pointer, so each
    // use below decides what null means.
    const auto field = [&](const char* key) -> const Json* {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &found->second;
    };
    if (const Json* node = field("node"))
        entry.node = node->get<std::string>();
    if (const Json* strands = field("strands")) {
        const auto& ids = strands->get_ref<const Json::array_t&>();
        entry.strands.reserve(ids.size());
        for (const Json& id : ids)
            entry.strands.push_back(strandId(id));
    }
    if (const Json* cell = field("cell"))
        entry.cell = readCell(*cell, entry.cell);
    if (const Json* mirrored = field("mirrored"))
        entry.mirrored = mirrored->get<bool>();
    // A null has to be caught first, since get<float>() throws on it.
    if (const Json* width = field("textureWidth"))
        entry.textureWidth = width->is_null() ? 0.0f : width->get<float>();
    if (const Json* flyaway = field("flyaway"))
        entry.flyaway = flyaway->get<bool>();
    if (const Json* feather = field("feather"))
        entry.feather = feather->get<bool>();
    // Anything but an array, null included, leaves the colours empty, whereas "strands" of another
    // type throws.
    if (const Json* colors = field("colors"); colors && colors->is_array())
        entry.colors = readColors(*colors);
    return entry;
}

} // namespace

std::string CardAtlas::toJson() const {
    Json list = Json::array();
    for (const Entry& entry : cards)
        list.push_back(entryJson(entry));
    Json document = Json::object();
    document["cards"] = std::move(list);
    document["version"] = 1;
    return document.dump();
}

CardAtlas parseCardAtlas(const std::string& text) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // The library's exceptions do not derive from std::runtime_error, so the parse error is
        // rethrown as one.
        throw std::runtime_error(std::string("card atlas: ") + error.what());
    }
    // The order matters: contains() guards operator[], which on a non-const object would insert a
    // missing key.
    if (!document.is_object() || !document.contains("cards") || !document["cards"].is_array())
        throw std::runtime_error("card atlas: no cards");
    CardAtlas atlas;
    const Json& cards = document["cards"];
    atlas.cards.reserve(cards.size());
    // Outside the try block, so type errors from an entry reach the caller unchanged.
    for (const Json& element : cards)
        atlas.cards.push_back(readEntry(element));
    return atlas;
}

} // namespace velloran
