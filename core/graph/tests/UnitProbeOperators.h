#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// "UnitProbe", a node type of the unit-scaling tests, registered before the first test (the
// node catalogue is built once):
//   length 1.5 (length), width 0.1 (width), density 100 (density), frequency 2 (perLength),
//   count 3 (integer, length), offset (1, 0, 2) (length), still (0, 0, 0) (length),
//   zeroLength 0 (length), plain 5 (no unit), caseUnit 1 ("Length"), enabled true (length),
//   mode "fixed" (choice of fixed and relative), reach 4 (length only while mode is relative).
namespace velloran::unitprobe {

// {"name": "probe", "type": "UnitProbe", "params": params}.
nlohmann::ordered_json probeWith(const nlohmann::ordered_json& params);

// A graph of these nodes: {"nodes": nodes} as insertion-ordered JSON.
nlohmann::ordered_json graphOf(const nlohmann::ordered_json& nodes);

// A Compound node named `name` whose definition graph holds `inner` and exposes `exposed` as
// "p".
nlohmann::ordered_json compoundAround(const std::string& name, const nlohmann::ordered_json& inner,
                                      const std::string& exposed);

// `probe` inside `compounds` nested Compounds ("c1" around it, "c2" around that...), each
// exposing "p" for the param below (`param` of the probe for the innermost); the probe itself
// when compounds is 0. The probe's definition graph then lies at that depth.
nlohmann::ordered_json nestedProbe(const nlohmann::ordered_json& probe, int compounds,
                                   const std::string& param);

} // namespace velloran::unitprobe
