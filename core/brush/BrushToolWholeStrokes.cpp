/*
 * Replays a list of points as one stroke, opens single strokes and names them; strokeAlong and
 * startStroke both set pressure and invert before beginStroke runs.
 */
#include "brush/BrushTool.h"

#include "brush/smoothingModifier.h"

namespace velloran {

bool BrushTool::strokeAlong(StrokeHost& host, const ToolView& view,
                            const std::vector<std::array<float, 2>>& points, float p, int32_t flags,
                            const std::function<void()>& afterStep) {
    const BrushMode saved = settings.brush.mode;
    pressure = p;
    invert = (flags & strokeInvertFlag) != 0;
    if (flags & strokeModifierFlag)
        applySmoothingModifier(settings.brush);
    bool result = false;
    // With no points or a refused beginStroke, afterStep is not called and the result stays false,
    // but the mode is still restored below.
    if (!points.empty() && beginStroke(host, view, points[0][0], points[0][1])) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            continueStroke(host, view, points[i][0], points[i][1], p);
            if (afterStep)
                afterStep();
        }
        // Read before endStroke, so nothing that call does to the two flags can alter the answer.
        result = changed || painted;
        endStroke(host, view);
    }
    restoreBrushMode(settings.brush, saved);
    return result;
}

bool BrushTool::startStroke(StrokeHost& host, const ToolView& view, float x, float y, float p,
                            int32_t flags) {
    invert = (flags & strokeInvertFlag) != 0;
    pressure = p;
    return beginStroke(host, view, x, y);
}

std::string BrushTool::strokeLabel() const {
    if (!modifierActive)
        return settings.toolName();
    // The name comes from savedMode through a temporary, leaving the live settings untouched.
    BrushToolSettings named;
    named.tool = settings.tool;
    named.brush.mode = savedMode;
    named.brush.attribute = settings.brush.attribute;
    return named.toolName();
}

} // namespace velloran
