#pragma once

#include <string>

namespace velloran {

// The script editor's report on a script node definition, compact JSON {"errors": [...]}: at
// most one {"part", "message", "line", "column"}, part "json" for text that is no JSON object,
// "script" for a compile error (with its line and column), "header" for a definition or node
// file problem. Raises nothing for a bad definition; other errors pass through.
std::string checkScriptDefinition(const std::string& text);

} // namespace velloran
