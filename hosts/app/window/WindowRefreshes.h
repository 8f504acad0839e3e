#pragma once

#include "app/lookdev/SceneBounds.h"

namespace velloran::app {

// What of the window a part brings up to date after changing the groom or what is shown, each
// without evaluating the groom again unless said, and the bounds it frames. The main window gives
// one; tests give their own. User-interface thread only.
class WindowRefreshes {
public:
    virtual ~WindowRefreshes() = default;

    // After an edit of the graph: the views, undo and a refresh.
    virtual void graphChanged() = 0;
    // The undo and redo entries and the title from the document as it stands.
    virtual void refreshUndoRedo() = 0;
    virtual void refreshTitle() = 0;
    virtual void refreshHairColor() = 0;
    // The selection's panels from the document.
    virtual void refreshSelection() = 0;
    // The scalp and every prop with their materials to the look panel and the look card.
    virtual void refreshSurfaces() = 0;
    // The look panel's material and lighting to the viewport's renderer.
    virtual void applyLook() = 0;
    virtual void refreshOverlay() = 0;
    virtual void refreshDisplay() = 0;
    // The Cards panel's statistics from the session's cards and the stored bake.
    virtual void refreshCards() = 0;
    // The props and eyes to the viewport.
    virtual void applyScene() = 0;
    // Frames the groom and the props; nothing with neither.
    virtual void frameAll() = 0;
    // The groom grown by every prop and eye; not valid with none of them.
    virtual SceneBounds sceneBounds() const = 0;
    // The frame as the timeline shows one: off this thread where it can be.
    virtual void showTime(double frame) = 0;
    virtual bool graphVisible() const = 0;
    virtual void setGraphVisible(bool visible) = 0;
};

} // namespace velloran::app
