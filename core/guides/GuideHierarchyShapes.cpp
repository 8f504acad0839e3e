/*
 * Keeps the library of custom tube shapes and the guides' tubes in step. Library and tubes share
 * constant shape objects matched by name, so a change puts a new object in the library and then in
 * each tube that uses the name.
 */
#include "guides/GuideHierarchy.h"

#include <stdexcept>

namespace velloran {

namespace {

// Compares names, not pointers, so a tube holding a different object of the same name is found
// too.
bool usesShape(const TubeSpec& tube, const std::string& name) {
    return tube.custom && tube.custom->name == name;
}

std::invalid_argument noShapeNamed(const std::string& name) {
    return std::invalid_argument("no tube shape named '" + name + "'");
}

} // namespace

// The library wins: if the name is taken, the tube gets the library's shape even when its own
// points differ.
void GuideHierarchy::adoptTubeShape(TubeSpec& tube) {
    if (!tube.custom)
        return;
    invalidateHash();
    const auto [it, added] = tubeShapes.try_emplace(tube.custom->name, tube.custom);
    if (!added)
        tube.custom = it->second;
}

std::shared_ptr<const CustomTubeShape>
GuideHierarchy::defineTubeShape(const std::string& name, std::vector<ProfilePoint> points,
                                bool smooth) {
    // Built before anything changes, so an exception here leaves library and guides as they were.
    std::shared_ptr<const CustomTubeShape> shape =
        makeCustomTubeShape(name, std::move(points), smooth);
    invalidateHash();
    tubeShapes[name] = shape;
    for (HierarchyGuide& g : guides)
        if (usesShape(g.tube, name))
            g.tube.custom = shape;
    return shape;
}

void GuideHierarchy::renameTubeShape(const std::string& from, const std::string& to) {
    const auto it = tubeShapes.find(from);
    if (it == tubeShapes.end())
        throw noShapeNamed(from);
    // Must come before the check for a taken name, which would find the shape itself.
    if (from == to)
        return;
    checkTubeShapeName(to);
    if (tubeShapes.count(to) != 0)
        throw std::invalid_argument("a tube shape named '" + to + "' exists");
    invalidateHash();
    // The shared shape is constant, so a copy takes the new name. It is made before the erase,
    // which ends the iterator.
    auto renamed = std::make_shared<CustomTubeShape>(*it->second);
    renamed->name = to;
    tubeShapes.erase(it);
    tubeShapes.emplace(to, renamed);
    for (HierarchyGuide& g : guides)
        if (usesShape(g.tube, from))
            g.tube.custom = renamed;
}

std::size_t GuideHierarchy::removeTubeShape(const std::string& name) {
    const auto it = tubeShapes.find(name);
    if (it == tubeShapes.end())
        throw noShapeNamed(name);
    invalidateHash();
    tubeShapes.erase(it);
    std::size_t changed = 0;
    for (HierarchyGuide& g : guides)
        if (usesShape(g.tube, name)) {
            g.tube.custom.reset();
            g.tube.shape = 0;
            ++changed;
        }
    return changed;
}

std::shared_ptr<const CustomTubeShape> GuideHierarchy::tubeShape(const std::string& name) const {
    const auto it = tubeShapes.find(name);
    return it == tubeShapes.end() ? nullptr : it->second;
}

std::size_t GuideHierarchy::tubeShapeUsers(const std::string& name) const {
    std::size_t users = 0;
    for (const HierarchyGuide& g : guides)
        if (usesShape(g.tube, name))
            ++users;
    return users;
}

} // namespace velloran
