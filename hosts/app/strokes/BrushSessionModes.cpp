/*
 * Maps mode names to brush settings and back, with freeze as an extra mode built on the guide
 * paint brush. No flag records freeze: mode recognises it from the settings, and setMode uses that
 * answer to decide when to save or restore the paint fields.
 */
#include "app/strokes/BrushSession.h"

namespace velloran::app {
namespace {

const char* const freezeModeName = "freeze";

} // namespace

std::string BrushSession::mode() const {
    const BrushToolSettings& settings = tool.settings;
    if (settings.tool == BrushToolKind::brush && settings.brush.mode == BrushMode::paint &&
        settings.brush.attribute == freezeModeName && settings.paintKind == "guides")
        return freezeModeName;
    return settings.toolName();
}

void BrushSession::setMode(const std::string& name) {
    BrushToolSettings& settings = tool.settings;
    const bool freezing = mode() == freezeModeName;
    if (name == freezeModeName) {
        // Choosing freeze twice must not save freeze's own fields over the user's. With value 0.4
        // saved, a second call leaves 0.4 saved.
        if (!freezing)
            savedPaint = {settings.brush.attribute, settings.brush.value, settings.paintKind,
                          settings.texturePath};
        settings.setTool("paint");
        settings.brush.freezeAttribute = freezeModeName;
        settings.brush.attribute = freezeModeName;
        settings.brush.value = 1.0f;
        settings.paintKind = "guides";
        settings.texturePath.clear();
        return;
    }
    // A name that is no mode throws here, before anything changes.
    BrushToolSettings().setTool(name);
    if (freezing) {
        settings.brush.attribute = savedPaint.attribute;
        settings.brush.value = savedPaint.value;
        settings.paintKind = savedPaint.paintKind;
        settings.texturePath = savedPaint.texturePath;
    }
    settings.setTool(name);
}

} // namespace velloran::app
