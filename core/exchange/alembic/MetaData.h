#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran::abc {

// The "key=value;key=value" metadata of objects and properties, kept sorted by key.
class MetaData {
public:
    MetaData() = default;

    // The pairs of a stored text; pieces without '=' and pairs with empty values are dropped,
    // and a repeated key keeps its first value.
    static MetaData parse(std::string_view text);

    // The value of the key, or an empty view when the key is absent.
    std::string_view get(std::string_view key) const;

    // Sets a pair; an empty value removes the key. Throws AlembicError when the key is empty or
    // either text holds ';' or '='.
    void set(std::string_view key, std::string_view value);

    // The pairs joined with ';' in key order, as written to disk.
    std::string serialize() const;

    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace velloran::abc
