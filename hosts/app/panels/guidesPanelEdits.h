#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {
class GuideHierarchy;
}

namespace velloran::app {

// The edits behind the guides panel's commands, each run by the document on a copy of the
// guides or on a section's text. A refusal throws std::invalid_argument with the text the panel
// shows; the hierarchy's own refusals come through as it throws them.

// A root group named after "group" (empty parent), else a child group named after the parent's
// name and "_children". Throws "no group named <parent>".
void addGroupUnder(GuideHierarchy& hierarchy, const std::string& parent);
// Throws "no group named <name>".
void removeGroupNamed(GuideHierarchy& hierarchy, const std::string& name);
// Throws "no group named <from>" and the hierarchy's refusals of the new name.
void renameGroupNamed(GuideHierarchy& hierarchy, const std::string& from, const std::string& to);
// `count` children (at least 1) for every guide of the group, into its first child group, or a
// new one named after it and "_children". Throws "no group named <name>" and "the group <name>
// has no guides to be parents".
void generateChildrenOf(GuideHierarchy& hierarchy, const std::string& name, int count);
// Across x = 0. Throws "no group named <name>" and "<name> is not a root group (mirror its
// root group: the children follow)".
void mirrorRootGroup(GuideHierarchy& hierarchy, const std::string& name, bool fromPositive);
// Every root group across x = 0. Throws "the groom has no guides".
void mirrorWholeGroom(GuideHierarchy& hierarchy, bool fromPositive);
// Throws "no group named <name>" and "<name> is a root group already".
void promoteGroupNamed(GuideHierarchy& hierarchy, const std::string& name);
// The listed guides (every guide when the list is empty) resampled along their smooth curves to
// `segments` (clamped to 1..256) segments; missing guides and guides of fewer than 2 points are
// left alone. Throws "the groom has no guides to resample".
void resampleGuides(GuideHierarchy& hierarchy, const std::vector<uint64_t>& ids, int segments);
// The part section without its first part of that name; empty when no part is left. Throws
// "no part named <name>" and the reader's message for a section it cannot read.
void removePartNamed(std::string& partSection, const std::string& name);

} // namespace velloran::app
