/*
 * Runs the guides panel's commands as edits on the open document. Each command checks its
 * preconditions, hands the document a named edit whose lambda changes the guides or a section's
 * text, and passes the resulting refusal text to finish, which reports it or signals the change.
 * An empty refusal means success. A missing document or a missing required name returns false
 * without a message.
 */
#include "app/panels/GuidesPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/guidesPanelEdits.h"
#include "brush/StrokeEdit.h"
#include "guides/GuideHierarchy.h"

namespace velloran::app {

// The edit has already run when this is entered, since its result is the first argument. The
// failure text needs a %1, which takes the refusal.
bool GuidesPanel::finish(const std::string& refused, const QString& failure,
                         const std::function<void()>& done) {
    if (!refused.empty()) {
        emit message(failure.arg(QString::fromStdString(refused)));
        return false;
    }
    // The follow-up runs before edited() is emitted, so receivers find the selection or the hidden
    // names already up to date.
    if (done)
        done();
    emit edited();
    return true;
}

// An empty parent is valid here, unlike the empty names other commands turn away: it asks for a
// root group.
bool GuidesPanel::addGroup(const std::string& parent) {
    if (!document)
        return false;
    return finish(document->editGuides(
                      "add group", [&](GuideHierarchy& guides) { addGroupUnder(guides, parent); }),
                  tr("Cannot add a group: %1"));
}

bool GuidesPanel::removeGroup(const std::string& name) {
    if (!document || name.empty())
        return false;
    return finish(
        document->editGuides("remove group",
                             [&](GuideHierarchy& guides) { removeGroupNamed(guides, name); }),
        tr("Cannot remove the group: %1"));
}

// The false result counts even when no message is sent: applyRowChange answers it by putting the
// old name back into the tree row, for example after the user empties the text.
bool GuidesPanel::renameGroup(const std::string& from, const std::string& to) {
    if (!document || from.empty() || to.empty() || from == to)
        return false;
    return finish(
        document->editGuides("rename group",
                             [&](GuideHierarchy& guides) { renameGroupNamed(guides, from, to); }),
        tr("Cannot rename the group: %1"), [&] {
            // A hidden group stays hidden under its new name.
            if (document->hiddenGroupNames.contains(from)) {
                // Hidden groups are recorded by name, so the flag moves from the old name to the
                // new one. A refused rename never gets here and leaves the flag alone.
                document->setGroupHidden(from, false);
                document->setGroupHidden(to, true);
            }
        });
}

bool GuidesPanel::generateChildren(const std::string& name, int count) {
    if (!document || name.empty())
        return false;
    return finish(document->editGuides(
                      "generate children",
                      [&](GuideHierarchy& guides) { generateChildrenOf(guides, name, count); }),
                  tr("Cannot generate children: %1"));
}

bool GuidesPanel::mirrorGroup(const std::string& name, bool fromPositive) {
    if (!document || name.empty())
        return false;
    return finish(document->editGuides(
                      "mirror group",
                      [&](GuideHierarchy& guides) { mirrorRootGroup(guides, name, fromPositive); }),
                  tr("Cannot mirror the group: %1"));
}

bool GuidesPanel::symmetrySync(bool fromPositive) {
    if (!document)
        return false;
    return finish(document->editGuides(
                      "symmetry sync",
                      [&](GuideHierarchy& guides) { mirrorWholeGroom(guides, fromPositive); }),
                  tr("Cannot sync the symmetry: %1"));
}

bool GuidesPanel::promoteGroup(const std::string& name) {
    if (!document || name.empty())
        return false;
    return finish(
        document->editGuides("promote group",
                             [&](GuideHierarchy& guides) { promoteGroupNamed(guides, name); }),
        tr("Cannot promote the group: %1"));
}

bool GuidesPanel::resampleGuides(int segments) {
    if (!document)
        return false;
    // An empty selection is not turned away, because the edit takes an empty list to mean every
    // guide.
    const std::vector<uint64_t> ids = document->selectedGuides;
    // The app:: qualifier picks the free function; the bare name would find this member function,
    // which hides it.
    return finish(document->editGuides(
                      "resample guides",
                      [&](GuideHierarchy& guides) { app::resampleGuides(guides, ids, segments); }),
                  tr("Cannot resample the guides: %1"));
}

bool GuidesPanel::deleteSelected() {
    if (!document || document->selectedGuides.empty())
        return false;
    const std::vector<uint64_t> ids = document->selectedGuides;
    // The selection is cleared only once the delete has succeeded, so a refused delete keeps it.
    return finish(document->editGuides("delete guides",
                                       [&](GuideHierarchy& guides) { guides.removeGuides(ids); }),
                  tr("Cannot delete the guides: %1"), [&] { document->setSelection({}); });
}

bool GuidesPanel::removePart(const std::string& name) {
    if (!document || name.empty())
        return false;
    return finish(document->editSection("remove part", StrokeSection::partData,
                                        [&](std::string& text) { removePartNamed(text, name); }),
                  tr("Cannot remove the part: %1"));
}

bool GuidesPanel::clearParts() {
    if (!document)
        return false;
    // Empty text is also what removePartNamed leaves after taking out the last part, so both ways
    // end in the same state.
    return finish(document->editSection("clear parts", StrokeSection::partData,
                                        [](std::string& text) { text.clear(); }),
                  tr("Cannot clear the parts: %1"));
}

bool GuidesPanel::clearFlow() {
    if (!document)
        return false;
    return finish(document->editSection("clear flow", StrokeSection::flowData,
                                        [](std::string& text) { text.clear(); }),
                  tr("Cannot clear the flow: %1"));
}

} // namespace velloran::app
