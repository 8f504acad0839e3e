/*
 * Checks a script node definition in stages and reports the first one that fails as JSON. The
 * parsers and the compiler signal problems by throwing, and each caught kind becomes one entry
 * naming its part.
 */
#include "graph/checkScriptDefinition.h"

#include "expression/ExpressionError.h"
#include "expression/Script.h"
#include "graph/GraphError.h"
#include "graph/parseNodeFile.h"
#include "graph/parseScriptNode.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// Line and column are 0 for an error that has no position in the script.
Json error(const char* part, const std::string& message, int line, int column) {
    return Json{{"part", part}, {"message", message}, {"line", line}, {"column", column}};
}

} // namespace

std::string checkScriptDefinition(const std::string& text) {
    Json errors = Json::array();
    if (!Json::parse(text, nullptr, false).is_object()) {
        errors.push_back(error("json", "the node file is not valid JSON", 0, 0));
    } else {
        try {
            // parseScriptNode goes first because compile needs the script, params and writes it
            // yields.
            const NodeDefinition definition = parseScriptNode(text);
            Script::compile(definition.script, definition.scriptParams, definition.writes);
            parseNodeFile(text);
        } catch (const ScriptError& failure) {
            errors.push_back(error("script", failure.message(), failure.line(), failure.column()));
        } catch (const GraphError& failure) {
            errors.push_back(error("header", failure.what(), 0, 0));
        }
    }
    // The replace handler substitutes invalid UTF-8 in a message, where the default one would
    // throw.
    return Json{{"errors", std::move(errors)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace velloran
