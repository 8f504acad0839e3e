/*
 * Builds a small table of scale plate meshes on first use and looks them up by name. Each plate
 * starts from the default shape and overrides some of its proportions, and the name list supplies
 * the table's keys by position.
 */
#include "strands/builtinPrototypes.h"

#include "strands/scalePrototypeMesh.h"

#include <string_view>

namespace velloran {

namespace {

constexpr std::string_view builtinPrefix = "velloran:";

std::map<std::string, InstancePrototype> makeBuiltinPrototypes() {
    const ScalePlateShape scale;
    ScalePlateShape round;
    round.baseWidth = 0.6f;
    round.widestAt = 0.45f;
    round.pointedness = 0.0f;
    round.keel = 0.0f;
    ScalePlateShape shield;
    shield.baseWidth = 0.85f;
    shield.widestAt = 0.5f;
    shield.pointedness = 0.3f;
    shield.thickness = 0.07f;
    shield.edgeHeight = 0.5f;
    shield.keel = 0.0f;
    const auto& names = builtinPrototypeNames();
    std::map<std::string, InstancePrototype> table;
    // The order here has to match builtinPrototypeNames: reordering the names alone would attach
    // them to other shapes.
    table.emplace(names[0], scalePrototypeMesh(scale));
    table.emplace(names[1], scalePrototypeMesh(round));
    table.emplace(names[2], scalePrototypeMesh(shield));
    return table;
}

} // namespace

const std::map<std::string, InstancePrototype>& builtinPrototypes() {
    // The table is never modified after this, so pointers handed out by builtinPrototype stay
    // valid until static destruction.
    static const std::map<std::string, InstancePrototype> table = makeBuiltinPrototypes();
    return table;
}

const InstancePrototype* builtinPrototype(const std::string& name) {
    // The prefix has 9 characters, so shorter names than 10 fail at once. Names without the prefix
    // return before the table is built.
    if (name.size() < builtinPrefix.size() + 1 || !name.starts_with(builtinPrefix))
        return nullptr;
    const auto& table = builtinPrototypes();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

const std::array<const char*, 3>& builtinPrototypeNames() {
    static constexpr std::array<const char*, 3> names{"velloran:scale", "velloran:scaleRound",
                                                      "velloran:scaleShield"};
    return names;
}

} // namespace velloran
