#pragma once

#include <string>
#include <vector>

namespace velloran {

// `name` with every byte other than an ASCII letter, digit or underscore replaced by "_" (each
// byte of a multi-byte UTF-8 character on its own), and "_" put in front when the result is
// empty or starts with a digit: a legal USD prim or property name, never shorter. Pure.
std::string usdSafeName(const std::string& name);

// One legal USD name per input name, in order: usdSafeName of it, made distinct from every
// reserved name and every earlier result by appending "_2", "_3", ... Pure.
std::vector<std::string> uniqueSafeNames(const std::vector<std::string>& names,
                                         const std::vector<std::string>& reserved);

// uniqueSafeNames against the names a USD curves primitive uses itself ("st", "strandId",
// "displayColor", "displayOpacity", "widths", "points", "normals").
std::vector<std::string> usdPrimvarNames(const std::vector<std::string>& names);

} // namespace velloran
