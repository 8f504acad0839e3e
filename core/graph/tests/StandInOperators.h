#pragma once

// Stand-ins for the node types the graph-file code meets by name (the default graph's ten and
// Compound, Script, Input, Value, Expression, Clump, Merge, Switch, ToStrands, Flyaway, Instance,
// Scales), with only the ports, params and channel answers the tests and benchmarks need. They
// are registered in the process-wide registry under the real type names until those types
// exist.
namespace velloran::standin {

// Registers the evaluator's test types (Guides and Value serve as they are), then the
// stand-ins; Scatter and Resample keep the test types' behaviour and gain the ports the default
// graph connects. Once per process.
void registerStandInOperators();

} // namespace velloran::standin
