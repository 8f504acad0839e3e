#pragma once

#include "graph/Operator.h"

#include <string>
#include <vector>

// A probe node and definition texts the Compound tests share.
namespace velloran::optest {

// Registers "PassProbe" (once): strands in, an optional Field "pass"; it returns a copy of the
// strands moved up by 1 in y and records the pass field's value (-1 without one).
void registerPassProbe();

// The pass values the probes recorded since the last call, in order; clears the record.
std::vector<float> takeProbedPasses();

// A definition whose inner graph feeds an Input of that name (Strands) and Input "iteration"
// (Field) into a PassProbe named "probe", declaring the given inputs JSON array.
std::string probeDefinition(const std::string& inputsJson = R"([{"name": "strands"}])",
                            const std::string& inputName = "strands");

} // namespace velloran::optest
