/*
 * Keeps the pairs in a vector sorted by key, so that lookups are binary searches and the
 * serialized text does not depend on the order of the set calls. Parsing, reading and setting find
 * their place through lowerBound, and inserting exactly there keeps the order.
 */
#include "exchange/alembic/MetaData.h"

#include "exchange/alembic/AlembicError.h"

#include <algorithm>

namespace velloran::abc {

namespace {

bool holdsSeparator(std::string_view text) { return text.find_first_of(";=") != text.npos; }

// Gives the first entry whose key is not less than `key`, possibly the end, so callers must test
// for the end before comparing keys.
template <class Entries>
auto lowerBound(Entries& entries, std::string_view key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto& e, std::string_view k) { return e.first < k; });
}

} // namespace

MetaData MetaData::parse(std::string_view text) {
    MetaData result;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view piece = text.substr(0, end);
        // Drops the ';' too; the last piece has none, so the cap at the size empties the text and
        // ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c".
        const std::size_t eq = piece.find('=');
        if (eq == piece.npos || eq == 0 || eq + 1 == piece.size())
            continue;
        const std::string_view key = piece.substr(0, eq);
        auto at = lowerBound(result.entries_, key);
        if (at != result.entries_.end() && at->first == key)
            continue;
        result.entries_.emplace(at, std::string(key), std::string(piece.substr(eq + 1)));
    }
    return result;
}

std::string_view MetaData::get(std::string_view key) const {
    auto at = lowerBound(entries_, key);
    if (at != entries_.end() && at->first == key)
        return at->second;
    return {};
}

void MetaData::set(std::string_view key, std::string_view value) {
    // A separator inside a text would not survive parse: the value "x;y=1" would come back as two
    // pairs.
    if (key.empty() || holdsSeparator(key) || holdsSeparator(value))
        throw AlembicError("metadata keys and values may not hold ';' or '=': '" +
                           std::string(key) + "'");
    auto at = lowerBound(entries_, key);
    const bool present = at != entries_.end() && at->first == key;
    if (value.empty()) {
        if (present)
            entries_.erase(at);
    } else if (present) {
        at->second = value;
    } else {
        entries_.emplace(at, std::string(key), std::string(value));
    }
}

std::string MetaData::serialize() const {
    std::string text;
    for (const auto& [key, value] : entries_) {
        if (!text.empty())
            text += ';';
        text += key;
        text += '=';
        text += value;
    }
    return text;
}

} // namespace velloran::abc
