/*
 * Shows a running sculpt stroke as edits on the target node and, at its end, merges them into the
 * stored sculpt data. Both methods record from the target's guides and the edited guides into the
 * shared recordedEdits.
 */
#include "brush/BrushTool.h"

#include "brush/StrokeHost.h"
#include "brush/recordSculptEdits.h"
#include "guides/GuideHierarchy.h"

namespace velloran {

void BrushTool::publishSculptPreview(StrokeHost& host) {
    // Restart from the stored edits, since recordedEdits still holds the guides of the previous
    // preview.
    recordedEdits.guides = target.edits;
    if (target.guides && editedGuides)
        recordSculptEdits(recordedEdits, *target.guides, *editedGuides,
                          static_cast<float>(target.strength), target.scalp.get(),
                          sculptStart.get());
    host.setSculptEdits(target.node, std::make_shared<const SculptEdits>(recordedEdits),
                        editedGuides);
}

void BrushTool::commitSculpt(StrokeHost& host) {
    // Cleared before the early returns, so the preview also goes when nothing is committed.
    host.setSculptEdits(target.node, nullptr, nullptr);
    host.setStrokeActive(false);
    if (!changed || !editedGuides || !target.guides)
        return;
    try {
        recordedEdits.guides = target.edits;
        recordSculptEdits(recordedEdits, *target.guides, *editedGuides,
                          static_cast<float>(target.strength), target.scalp.get(),
                          sculptStart.get());
        // A stroke whose guide edits end up equal to the stored ones makes no commit.
        if (recordedEdits.guides == target.edits || sectionRefused(host, StrokeSection::sculptData))
            return;
        SculptData all = SculptEdits::fromJson(host.sectionText(StrokeSection::sculptData));
        // The section maps nodes to edits, so the other nodes' entries are carried over; a node
        // without guide edits loses its entry.
        if (recordedEdits.guides.empty())
            all.erase(target.node);
        else
            all[target.node] = recordedEdits;
        StrokeEdit edit;
        edit.label = settings.toolName();
        edit.setAfter(StrokeSection::sculptData, SculptEdits::toJson(all));
        commitEdit(host, std::move(edit));
    } catch (const std::exception& error) {
        host.report(std::string("Velloran sculpt: ") + error.what());
    }
}

} // namespace velloran
