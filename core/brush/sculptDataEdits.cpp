/*
 * Edits the sculpt section as text when nodes are renamed, copied or removed. The text functions
 * parse it into a map keyed by node path, let renameSculptEntries or an erase do the work, and
 * serialize only after a change, so unrelated text keeps its exact form.
 */
#include "brush/sculptDataEdits.h"

namespace velloran {

std::string renamedPath(const std::string& name, const std::string& from, const std::string& to) {
    if (name == from)
        return to;
    // The slash keeps whole path parts together: "A" matches "A/x" but not "AB".
    if (name.size() > from.size() && name.compare(0, from.size(), from) == 0 &&
        name[from.size()] == '/')
        return to + name.substr(from.size());
    return {};
}

bool renameSculptEntries(SculptData& data, const std::string& from, const std::string& to,
                         bool copy) {
    if (from.empty() || from == to)
        return false;
    // Storing inside the loop could feed new entries back into it: renaming "A" to "A/B" would
    // meet "A/B" again and make it "A/B/B".
    std::vector<std::pair<std::string, SculptEdits>> moved;
    for (auto entry = data.begin(); entry != data.end();) {
        std::string renamed = renamedPath(entry->first, from, to);
        if (renamed.empty()) {
            ++entry;
        } else if (copy) {
            moved.emplace_back(std::move(renamed), entry->second);
            ++entry;
        } else {
            moved.emplace_back(std::move(renamed), std::move(entry->second));
            // erase returns the next entry, so this branch must not advance the iterator as well.
            entry = data.erase(entry);
        }
    }
    for (auto& [name, edits] : moved)
        data.insert_or_assign(std::move(name), std::move(edits));
    return !moved.empty();
}

std::string withoutSculptNode(const std::string& text, const std::string& node) {
    SculptData data = SculptEdits::fromJson(text);
    if (data.erase(node) == 0)
        return text;
    return SculptEdits::toJson(data);
}

std::string copySculptNode(const std::string& text, const std::string& from,
                           const std::string& to) {
    SculptData data = SculptEdits::fromJson(text);
    if (!renameSculptEntries(data, from, to, true))
        return text;
    return SculptEdits::toJson(data);
}

std::string renameSculptNodes(const std::string& text,
                              const std::vector<std::pair<std::string, std::string>>& renames) {
    SculptData data = SculptEdits::fromJson(text);
    bool changed = false;
    // The call stands before the || so that later pairs still run once one has matched. Pairs
    // build on each other: A to B, then B to C, takes A's edits to C.
    for (const auto& [from, to] : renames)
        changed = renameSculptEntries(data, from, to, false) || changed;
    if (!changed)
        return text;
    return SculptEdits::toJson(data);
}

std::string renameSculptNodes(const std::string& text, const std::string& from,
                              const std::string& to) {
    return renameSculptNodes(text, {{from, to}});
}

std::vector<std::string> sculptedNodes(const std::string& text) {
    std::vector<std::string> names;
    // An entry can exist without guides, and such a node does not count as sculpted.
    for (const auto& [name, edits] : SculptEdits::fromJson(text))
        if (!edits.guides.empty())
            names.push_back(name);
    return names;
}

} // namespace velloran
