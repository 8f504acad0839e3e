/*
 * Compiles the expression of a map param and binds it to the channels of a strand set. Both steps
 * report failures as a GraphError that names the param.
 */
#include "graph/mapExpression.h"

#include "expression/Expression.h"
#include "expression/ExpressionError.h"
#include "graph/GraphError.h"
#include "graph/ParamValue.h"
#include "strands/StrandSet.h"

#include <vector>

namespace velloran {

std::shared_ptr<const Expression> compileMapExpression(const MapRef& map, ExpressionKind kind,
                                                       const std::string& paramName) {
    std::vector<ExpressionVariable> variables;
    variables.reserve(map.entries.size());
    // The map's entries become the variables the expression is compiled with, each under its own
    // name.
    for (const auto& [name, value] : map.entries)
        variables.push_back({name, value});
    try {
        return std::make_shared<const Expression>(map.source, variables, kind);
    } catch (const ExpressionError& e) {
        // Rewrapped so that callers see the param's name along with the expression's own message.
        throw GraphError("param '" + paramName + "': " + e.what());
    }
}

std::shared_ptr<const ChannelBinding> bindMapExpression(const Expression& expression,
                                                        const StrandSet& strands,
                                                        const std::string& paramName) {
    // A name may be a strand channel or a point channel. Checking before the bind lets the error
    // name both the param and the channel.
    for (const std::string& channel : expression.channelNames())
        if (!strands.strandChannel(channel) && !strands.pointChannel(channel))
            throw GraphError("param '" + paramName + "': the expression reads '" + channel +
                             "', which is neither a variable nor a channel of the strands");
    return std::make_shared<const ChannelBinding>(expression.bind(strands));
}

} // namespace velloran
