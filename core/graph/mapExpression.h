#pragma once

#include <memory>
#include <string>

namespace velloran {

struct ChannelBinding;
class Expression;
enum class ExpressionKind : int;
struct MapRef;
class StrandSet;

// The expression a map reference holds as its source, compiled with the reference's named
// numbers as variables. Throws GraphError "param '<paramName>': <the compiler's message>".
std::shared_ptr<const Expression> compileMapExpression(const MapRef& map, ExpressionKind kind,
                                                       const std::string& paramName);

// The expression's channel names bound on the strands. Throws GraphError "param '<paramName>':
// the expression reads '<name>', ..." for a name that is no channel of the strands.
std::shared_ptr<const ChannelBinding> bindMapExpression(const Expression& expression,
                                                        const StrandSet& strands,
                                                        const std::string& paramName);

} // namespace velloran
