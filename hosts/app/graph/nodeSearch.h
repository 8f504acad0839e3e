#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran::app {

class GroomDocument;

// One type that matched a search, as it is sorted.
struct NodeMatch {
    std::string id;
    int32_t order = 0;
    int32_t categoryOrder = 0;
    int32_t grade = 0;
};

// The catalogue entry of a type id, or null.
using CatalogueLookup = std::function<std::shared_ptr<const nlohmann::json>(const std::string&)>;

// What a search reads of one catalogue entry, lower-cased where it compares texts.
struct NodeSearchTexts {
    bool hidden = false;
    int32_t order = 0;
    int32_t categoryOrder = 0;
    // The type; the label (else the type's display label).
    QString type;
    QString label;
    // Keywords and category title; param names, each also as words; category title and
    // description; everything, param descriptions too.
    QString keywords;
    QString names;
    QString description;
    QString all;

    static NodeSearchTexts of(const nlohmann::json& entry);
};

// The search texts of catalogue entries, kept from one search to the next for as long as the
// lookup hands out the same entry object (the catalogue shares its entries and makes new ones
// when it is refreshed), so that a keystroke only compares texts.
class NodeSearchCache {
public:
    const NodeSearchTexts& textsOf(const std::string& id,
                                   const std::shared_ptr<const nlohmann::json>& entry);
    std::size_t size() const { return kept_.size(); }
    void clear() { kept_.clear(); }

private:
    struct Kept {
        std::shared_ptr<const nlohmann::json> entry;
        NodeSearchTexts texts;
    };
    std::unordered_map<std::string, Kept> kept_;
};

// The ids (of `ids`) whose entries are not hidden and match the text, best grade first, then
// by "categoryOrder", "order" (a missing one last) and id. Without `cache` every entry is read
// afresh.
std::vector<std::string> matchingNodeTypes(const std::vector<std::string>& ids,
                                           const CatalogueLookup& entryOf, const QString& text,
                                           NodeSearchCache* cache = nullptr);
// The same over the document's operator catalogue.
std::vector<std::string> matchingNodeTypes(const GroomDocument& document, const QString& text,
                                           NodeSearchCache* cache = nullptr);
// How well a catalogue entry matches the search text, 0 (best) to 5, -1 for no match: the type
// or label begins with the text (0) or holds it (1, also the text without its spaces in the
// type), else every word of the text is found in the keywords (2), param names (3), the
// description (4) or anywhere (5). A blank text matches everything at 5.
int32_t nodeMatchGrade(const QString& text, const nlohmann::json& entry);
// A param name as lower-case words: "clumpSize" gives "clump size", "tip_width2X" "tip width2 x".
QString paramNameWords(const QString& name);

} // namespace velloran::app
