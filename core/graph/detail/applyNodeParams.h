#pragma once

#include <nlohmann/json.hpp>

namespace velloran {
class Operator;
}

namespace velloran::detail {

// How a node's params are taken: a graph being opened refuses the first bad value; a
// description of a node skips bad values so it can always be given.
enum class ParamReading { strict, lenient };

// Stores a node's "params" in its operator, members in name order, each read against the
// specification of its name. A Script's "definition" goes first so the specifications it
// declares take part; Compound and Script definitions are kept as text. Strict reading lets
// GraphError and the JSON library's errors pass (except for a value holding a null, the form of
// a number that was not finite, which leaves the param at its default) and reads a Compound
// "definition" that is not an object as an ordinary value; lenient reading ignores params that
// are not an object.
void applyNodeParams(Operator& op, const nlohmann::json& params, ParamReading reading);

} // namespace velloran::detail
