#pragma once

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>
#include <string>

namespace velloran {

// A stored document's "version" is not one this build reads.
class SchemaError : public std::runtime_error {
public:
    explicit SchemaError(const std::string& message) : std::runtime_error(message) {}
};

// The JSON document kinds that carry a "version".
enum class SchemaKind : int { graph = 0, guideData = 1, groomFile = 2 };

struct SchemaInfo {
    const char* name;
    int current;
};

// The kind's entry: graph, guide data, and the groom file for every other value.
const SchemaInfo& schemaInfo(SchemaKind kind);

// The version writers store in "version".
int schemaVersion(SchemaKind kind);

// "graph", "guide data" or "groom file"; it starts every message of the check.
const char* schemaName(SchemaKind kind);

// The document's "version" (1 when absent). Throws SchemaError when the document is not an
// object or the version is not a whole number, newer than this build, below 1 or older than it
// reads.
int checkSchemaVersion(SchemaKind kind, const nlohmann::json& document);

// checkSchemaVersion of the parsed text; text that is not JSON throws SchemaError
// "<name>: invalid JSON: <parser message>".
int schemaVersionOfText(SchemaKind kind, const std::string& text);

} // namespace velloran
