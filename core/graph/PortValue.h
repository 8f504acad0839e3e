#pragma once

#include <memory>
#include <string>
#include <variant>

namespace velloran {

class StrandSet;
struct GuideSet;
class ScalpMesh;
class GuideHierarchy;
class PartLines;
class FieldValue;
struct Ramp;
class FlowField;
struct MapCatalogValue;
struct ScalpHistory;
class SculptEdits;
struct UniformValue;

// What travels along a graph connection. The alternative indices are fixed: readers test them
// directly (1 strands, 2 guides, 12 a uniform value). An alternative holding a null pointer
// reads like the empty value.
using PortValue =
    std::variant<std::monostate, std::shared_ptr<const StrandSet>, std::shared_ptr<const GuideSet>,
                 std::shared_ptr<const ScalpMesh>, std::shared_ptr<const GuideHierarchy>,
                 std::shared_ptr<const PartLines>, std::shared_ptr<const FieldValue>,
                 std::shared_ptr<const Ramp>, std::shared_ptr<const FlowField>,
                 std::shared_ptr<const MapCatalogValue>, std::shared_ptr<const ScalpHistory>,
                 std::shared_ptr<const SculptEdits>, std::shared_ptr<const UniformValue>>;

// The shared object when the value holds the alternative of T, else null.
template <class T>
std::shared_ptr<const T> sharedInput(const PortValue& value) {
    if (const auto* held = std::get_if<std::shared_ptr<const T>>(&value))
        return *held;
    return {};
}

// True when both hold the same object in the same alternative, or both are empty (a null
// pointer counting as empty). Contents are never compared.
bool samePortValue(const PortValue& a, const PortValue& b);

// "strands" or "guides" for those alternatives holding an object, otherwise "nothing"; for
// messages.
std::string portValueWord(const PortValue& value);

} // namespace velloran
