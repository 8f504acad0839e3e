/*
 * Reads, writes, looks up and hashes the sculpt keys stored per node and guide. Reading drops
 * guides without keys and then nodes without guides, which keeps the rule that a stored list is
 * never empty. The four floats of a key travel as a flat run in the order t, bendNormal,
 * bendBinormal, lengthScale; reader, defaults, writer and hash rely on that same order.
 */
#include "guides/SculptEdits.h"

#include "guides/detail/sectionText.h"
#include "strands/hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

using json = nlohmann::json;

// Indexed by a field's position in the flat run. The last entry is 1 because a length factor of 1
// leaves the segment as it is.
constexpr float kKeyDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// A key field: the writer puts a non-finite float as null, which reads back as the default.
float keyField(const json& value, int field) {
    return value.is_null() ? kKeyDefaults[field] : value.get<float>();
}

// Four numbers per key while four remain; a trailing one to three are ignored.
std::vector<SculptKey> readKeys(const json& values) {
    std::vector<SculptKey> keys;
    // Ten numbers give two keys: p = 0 and p = 4 pass, p = 8 fails because 11 is not below 10.
    for (std::size_t p = 0; p + 3 < values.size(); p += 4)
        keys.push_back({keyField(values[p], 0), keyField(values[p + 1], 1),
                        keyField(values[p + 2], 2), keyField(values[p + 3], 3)});
    // Stable, so keys sharing one t keep their order from the text and the same text gives the
    // same list.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const SculptKey& a, const SculptKey& b) { return a.t < b.t; });
    return keys;
}

SculptEdits readNode(const json& node) {
    SculptEdits edits;
    // A reference, not value()'s copy of every key; at() gives a node that is no object the
    // library's own error.
    static const json noGuides = json::object();
    const json& guides =
        !node.is_object() || node.contains("guides") ? node.at("guides") : noGuides;
    for (auto member = guides.begin(); member != guides.end(); ++member) {
        std::vector<SculptKey> keys = readKeys(member.value());
        if (!keys.empty())
            edits.guides.insert_or_assign(detail::readGuideId(member.key()), std::move(keys));
    }
    return edits;
}

} // namespace

SculptData SculptEdits::fromJson(std::string_view text) {
    SculptData data;
    if (detail::isBlankSectionText(text))
        return data;
    // Covers parsing, ids and field types alike, so callers meet one exception type whatever went
    // wrong.
    try {
        const json root = json::parse(text, nullptr, true, false);
        if (!root.is_object())
            throw std::invalid_argument("not an object");
        for (const auto& [name, node] : root.items()) {
            SculptEdits edits = readNode(node);
            if (!edits.guides.empty())
                data.insert_or_assign(name, std::move(edits));
        }
    } catch (const std::exception& error) {
        throw std::invalid_argument(std::string("sculptData: ") + error.what());
    }
    return data;
}

std::string SculptEdits::toJson(const SculptData& data) {
    json root = json::object();
    for (const auto& [name, edits] : data) {
        if (edits.guides.empty())
            continue;
        json guides = json::object();
        for (const auto& [id, keys] : edits.guides) {
            json values = json::array();
            for (const SculptKey& key : keys)
                for (const float field : {key.t, key.bendNormal, key.bendBinormal, key.lengthScale})
                    values.push_back(static_cast<double>(field));
            // JSON object keys are sorted as strings, so guide 10 is written before guide 2;
            // reading into the map restores numeric order.
            guides[std::to_string(id)] = std::move(values);
        }
        root[name] = json{{"guides", std::move(guides)}};
    }
    // The strict handler throws on a node name that is not valid UTF-8 instead of altering it.
    return root.dump(-1, ' ', false, json::error_handler_t::strict);
}

// The pointer refers into data, so it is good only while that map and the entry live.
const SculptEdits* SculptEdits::find(const SculptData& data, const std::string& node) {
    const auto found = data.find(node);
    return found == data.end() ? nullptr : &found->second;
}

uint64_t SculptEdits::hash(const SculptEdits& edits) {
    uint64_t h = 0xe436eb9a4c95edd4ull;
    // The map runs in ascending id order, so equal edits hash alike however they were inserted.
    // Hashing the key count before the keys marks where each guide's list ends.
    for (const auto& [id, keys] : edits.guides) {
        h = hashCombine(h, id);
        h = hashCombine(h, static_cast<uint64_t>(keys.size()));
        for (const SculptKey& key : keys)
            for (const float field : {key.t, key.bendNormal, key.bendBinormal, key.lengthScale})
                h = hashCombine(h, field);
    }
    return h;
}

std::string sculptKey(const std::string& node) { return "sculpt:" + node; }

} // namespace velloran
