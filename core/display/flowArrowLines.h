#pragma once

namespace velloran {

class FlowField;
class ScalpMesh;
struct DisplayGeometry;

// The flow drawn as lines just off the scalp, sized by the diagonal D of the scalp points' box:
// into `arrows` the lone pins' arrows, each flow line's runs of consecutive order numbers as
// smoothed arrows (a run of one pin as a lone arrow), and per sink its circle and six
// streamlines; into `field` a tick of the blended flow at every k-th scalp point,
// k = max(1, floor(points / 1500)). Nothing for a scalp without points. Never throws.
void flowArrowLines(const FlowField& flow, const ScalpMesh& scalp, DisplayGeometry& arrows,
                    DisplayGeometry& field);

} // namespace velloran
