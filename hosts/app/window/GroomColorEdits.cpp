/*
 * Turns colour choices into edits of the groom's last HairColor node, looked up afresh on each
 * call. During a drag the values are set without a commit, and before_ keeps the value the drag
 * started from until the release records one change from it. Edits that take effect raise
 * landing_, which takeLanding reads and clears.
 */
#include "app/window/GroomColorEdits.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/LookSettings.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/lastNodeOfType.h"

#include <utility>

namespace velloran::app {

bool GroomColorEdits::takeLanding() { return std::exchange(landing_, false); }

bool GroomColorEdits::refused(const std::string& error) {
    if (error.empty())
        return false;
    host_.report(QString::fromStdString(error), true);
    refreshes_.refreshHairColor();
    return true;
}

// Records the change from before_ to the value the node holds now. The drag is ended first, so it
// is over even when the record is refused.
bool GroomColorEdits::recordDrag(const std::string& node, const std::string& param) {
    dragging_ = false;
    GroomDocument& document = *host_.document();
    return !refused(
        document.recordParamChange(node, param, before_, document.paramValue(node, param)));
}

void GroomColorEdits::edited(const std::string& param, const nlohmann::json& value, bool live) {
    GroomDocument* document = host_.document();
    const std::string node = lastNodeOfType(document, "HairColor");
    if (!document || node.empty())
        return;
    // An edit outside a drag commits itself. A release doesn't, because recordDrag makes its undo
    // step: a drag from 0.2 over 0.3 to 0.5 keeps 0.2 in before_ and is recorded as 0.2 to 0.5.
    bool commit = false;
    if (live && !dragging_) {
        dragging_ = true;
        before_ = document->paramValue(node, param);
    } else {
        commit = !live && !dragging_;
    }
    if (const std::string error = document->setParam(node, param, value, commit); !error.empty()) {
        // A refused release still ends the drag, and the live values already applied become
        // one step, so the next drag starts from its own value and nothing stays un-undoable.
        if (!live && dragging_) {
            recordDrag(node, param);
            refreshes_.refreshUndoRedo();
        }
        refused(error);
        return;
    }
    if (!live && dragging_ && !recordDrag(node, param))
        return;
    // A picked tip colour would not show at no tip strength.
    if (!live && param == "tipColor" && value.is_array()) {
        // Done at the release or a single edit, not at each drag step. A strength of 0 becomes 1,
        // while 0.3 stays as the user set it.
        const nlohmann::json strength = document->paramValue(node, "tipStrength");
        if (strength.is_number() && strength.get<double>() <= 0.0 &&
            refused(document->setParam(node, "tipStrength", 1.0, true)))
            return;
    }
    // Raised before the refresh, so a takeLanding called during it already sees the edit. Drag
    // steps refresh the view, and graphChanged waits for the release.
    landing_ = true;
    if (live)
        host_.refresh(true);
    else
        refreshes_.graphChanged();
}

void GroomColorEdits::modeChosen(const std::string& mode) {
    GroomDocument* document = host_.document();
    const std::string node = lastNodeOfType(document, "HairColor");
    if (!document || node.empty())
        return;
    const std::string error = document->setParam(node, "mode", mode, true);
    if (!error.empty())
        host_.report(QString::fromStdString(error), true);
    landing_ = true;
    refreshes_.graphChanged();
}

void GroomColorEdits::swatchChosen(const std::string& preset) {
    GroomDocument* document = host_.document();
    const std::string node = lastNodeOfType(document, "HairColor");
    if (!document || node.empty())
        return;
    const HairMaterial material = hairMaterialPreset(preset);
    // The mode and both amounts change inside one edit call under one name, so the swatch is taken
    // as a whole.
    const std::string error = document->edit("hair color " + preset, [&](nlohmann::json& graph) {
        // An entry without a name reads as empty and can't match, since an empty node name has
        // already returned above.
        for (nlohmann::json& entry : graph["nodes"])
            if (entry.value("name", std::string()) == node) {
                nlohmann::json& params = entry["params"];
                params["mode"] = "melanin";
                params["melanin"] = double(material.melanin);
                params["redness"] = double(material.melaninRedness);
            }
    });
    if (!refused(error)) {
        landing_ = true;
        refreshes_.graphChanged();
    }
}

} // namespace velloran::app
