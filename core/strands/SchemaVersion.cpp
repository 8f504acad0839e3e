/*
 * Checks that a stored JSON document carries a version this build reads, and reports a mismatch as
 * a SchemaError whose message starts with the kind's name. Text is parsed first and then takes the
 * same check as a ready document. The names and current versions come from one table, which the
 * check reads through schemaInfo.
 */
#include "strands/SchemaVersion.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>

namespace velloran {

namespace {

// The order must match the indices used in schemaInfo.
constexpr std::array<SchemaInfo, 3> kSchemas = {SchemaInfo{"graph", 1}, SchemaInfo{"guide data", 1},
                                                SchemaInfo{"groom file", 1}};

// The version as written, and whether it exceeds every 64-bit signed value: an unsigned JSON
// number above that must read as newer, never wrap to a negative one.
struct ReadVersion {
    int64_t value = 0;
    bool beyondInt64 = false;
    std::string text;
};

ReadVersion readVersion(const nlohmann::json& member) {
    if (member.is_number_unsigned()) {
        // The JSON library stores non-negative parsed integers as unsigned, so ordinary versions
        // pass here too and fall through to the signed read. 9223372036854775808, one above the
        // signed maximum, would turn negative there and be reported as not valid instead of newer.
        const uint64_t v = member.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return ReadVersion{0, true, std::to_string(v)};
    }
    const int64_t v = member.get<int64_t>();
    return ReadVersion{v, false, std::to_string(v)};
}

} // namespace

const SchemaInfo& schemaInfo(SchemaKind kind) {
    switch (kind) {
    case SchemaKind::graph:
        return kSchemas[0];
    case SchemaKind::guideData:
        return kSchemas[1];
    // Catches groomFile and any value cast from outside the enum, so the returned reference refers
    // to a real entry.
    default:
        return kSchemas[2];
    }
}

int schemaVersion(SchemaKind kind) { return schemaInfo(kind).current; }

const char* schemaName(SchemaKind kind) { return schemaInfo(kind).name; }

int checkSchemaVersion(SchemaKind kind, const nlohmann::json& document) {
    const std::string name = schemaName(kind);
    const int current = schemaVersion(kind);
    if (!document.is_object())
        throw SchemaError(name + " must be a JSON object");
    const auto member = document.find("version");
    // A missing version returns here, before any comparison with current.
    if (member == document.end())
        return 1;
    // True for signed and unsigned integers alike; 1.0 and "1" are both rejected, and dump shows
    // the value as JSON.
    if (!member->is_number_integer())
        throw SchemaError(name + " version " + member->dump() + " is not a whole number");
    const ReadVersion v = readVersion(*member);
    // beyondInt64 has to be tested here because value is 0 in that case and would otherwise be
    // reported as not valid.
    if (v.beyondInt64 || v.value > current)
        throw SchemaError(name + " version " + v.text + " is newer than this Velloran supports (" +
                          std::to_string(current) + "); update Velloran to open it");
    // Comes before the older-than test so that 0 or a negative number is called not valid rather
    // than old.
    if (v.value < 1)
        throw SchemaError(name + " version " + v.text + " is not valid");
    if (v.value < current)
        throw SchemaError(name + " version " + v.text + " is older than this Velloran reads (" +
                          std::to_string(current) + ")");
    // The value equals current by now, so the narrowing cast loses nothing.
    return static_cast<int>(v.value);
}

int schemaVersionOfText(SchemaKind kind, const std::string& text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw SchemaError(std::string(schemaName(kind)) + ": invalid JSON: " + e.what());
    }
    // Outside the try block, so the check's own SchemaError reaches the caller unchanged.
    return checkSchemaVersion(kind, document);
}

} // namespace velloran
