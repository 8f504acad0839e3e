#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velloran::detail {

// The expression variables; the position is PushVariable's arg.
inline constexpr std::array<std::string_view, 31> expressionVariableNames = {
    "u",     "v",     "x",      "y",       "z",     "nx",           "ny",   "nz",
    "rand",  "index", "length", "longest", "reach", "straightness", "lift", "tipx",
    "tipy",  "tipz",  "t",      "pt",      "px",    "py",           "pz",   "pointIndex",
    "frame", "time",  "id",     "faceId",  "prefx", "prefy",        "prefz"};

inline constexpr std::uint8_t frameVariable = 24;
inline constexpr std::uint8_t randVariable = 8;
// The variables the evaluators fill one by one.
inline constexpr std::uint8_t tVariable = 18;
inline constexpr std::uint8_t ptVariable = 19;
inline constexpr std::uint8_t pointPVariable = 20;
inline constexpr std::uint8_t pointIndexVariable = 23;
inline constexpr std::uint8_t timeVariable = 25;
inline constexpr std::uint8_t faceIdVariable = 27;

// The vector names, each three consecutive expression variables.
struct VectorVariable {
    std::string_view name;
    std::uint8_t first;
};
inline constexpr std::array<VectorVariable, 5> vectorVariables = {
    {{"P", 2}, {"N", 5}, {"Pref", 28}, {"tip", 15}, {"pointP", 20}}};

// Names of another groomer's expression language and their counterparts here.
struct NameAlias {
    std::string_view name;
    std::string_view target;
};
inline constexpr std::array<NameAlias, 9> compatibilityAliases = {{{"cLength", "length"},
                                                                   {"faceid", "faceId"},
                                                                   {"Pg", "P"},
                                                                   {"Pw", "P"},
                                                                   {"Pgw", "P"},
                                                                   {"Ng", "N"},
                                                                   {"Prefg", "Pref"},
                                                                   {"Prefw", "Pref"},
                                                                   {"Prefgw", "Pref"}}};

// The alias target of a name, or the name itself.
constexpr std::string_view aliasedName(std::string_view name) {
    for (const NameAlias& alias : compatibilityAliases)
        if (alias.name == name)
            return alias.target;
    return name;
}

// The index of an expression variable's name, or -1.
constexpr int expressionVariableIndex(std::string_view name) {
    for (std::size_t i = 0; i < expressionVariableNames.size(); ++i)
        if (expressionVariableNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

// The vector variable of a name, or null.
constexpr const VectorVariable* findVectorVariable(std::string_view name) {
    for (const VectorVariable& vector : vectorVariables)
        if (vector.name == name)
            return &vector;
    return nullptr;
}

// The whole error text for a name without a counterpart here, or an empty view.
std::string_view compatibilityMessage(std::string_view name);

} // namespace velloran::detail
