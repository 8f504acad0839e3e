#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// Which strands of one output changed since the node's previous result. Always shared as a
// pointer to const; a null pointer means unknown, so every strand counts as changed.
struct StrandChanges {
    // Every strand may have changed (or the layout did); `strands` is then meaningless.
    bool all = true;
    // When `all` is false, the changed strands by index; neither sorted nor free of duplicates.
    std::vector<uint32_t> strands;
    // Only channel values changed: points, ids, roots, offsets, attachments, channel names and
    // defaults and width presence are the same.
    bool attributesOnly = false;

    // The placeholder an incremental operator fills in: every strand changed.
    StrandChanges() = default;
    // A list of changed strands (`all` false), moved in.
    explicit StrandChanges(std::vector<uint32_t> changed)
        : all(false), strands(std::move(changed)) {}

    // True when no strand changed: not `all` and an empty list.
    bool nothingChanged() const { return !all && strands.empty(); }
};

// The one process-wide record of nothing changed (an empty list), made on first use.
const std::shared_ptr<const StrandChanges>& noStrandChanges();

} // namespace velloran
