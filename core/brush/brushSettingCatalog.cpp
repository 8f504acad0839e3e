/*
 * Holds one table of brush settings and finds its rows by key. The lookup walks the same list the
 * accessor returns, so a row added to the table can be found with no further change. Rows carry
 * only text: no value, range or default is stored with them.
 */
#include "brush/brushSettingCatalog.h"

namespace velloran {

// Returns the table itself, not a copy, and its rows keep the order in which the initializer lists
// them.
const std::vector<BrushSettingInfo>& brushSettingCatalog() {
    // A local static is initialized once, when control first reaches it, and threads arriving
    // meanwhile wait. Being const, the vector does not reallocate afterwards, which is what keeps
    // row pointers valid. All three members of a row are strings, so swapping a label and a
    // tooltip still compiles. Adjacent literals join into one tooltip, so a piece that continues
    // on the next line needs its own trailing space, as in "reverses the tools " followed by "that
    // work both ways".
    static const std::vector<BrushSettingInfo> catalog{
        {"radius", "Radius", "The brush circle (middle-drag, or B held + drag, sets it)"},
        {"strength", "Strength",
         "How much each stamp does (Comb: the fraction of the drag); negative reverses the tools "
         "that work both ways (Shift+middle-drag, or M held + drag, sets it)"},
        {"falloff", "Falloff",
         "How the brush fades toward its edge: 0 not at all (hard to the edge), 1 from the center "
         "out (soft)"},
        {"falloffProfile", "Falloff curve",
         "The falloff drawn as a curve instead: the weight from the brush's center (left) to its "
         "edge (right); none: the Falloff slider's"},
        {"strengthProfile", "Root to tip",
         "How much of the strength each part of a guide gets, root (left) to tip (right): tips "
         "more than roots, or the reverse; flat: the whole guide alike"},
        {"symmetry", "Symmetry",
         "Mirror every stroke: across world X, or across the scalp's own topology (its left and "
         "right, whatever its pose; for heads turned or not quite symmetric)"},
        {"selectedOnly", "Selected only", "Only the selected guides, scaled by the soft selection"},
        {"pressure", "Pen pressure", "A tablet's pressure scales the strength"},
        {"collide", "Keep off scalp", "Guides never dip into the scalp"},
        {"frontFacingOnly", "Front facing only",
         "What the scalp hides from the camera gets no weight: a stroke never reaches guides, "
         "parts, flow arrows or paint on the far side of the head"},
        {"stretch", "Stretch",
         "On: guides get longer (or shorter) as you pull them. Off: they keep their length"},
        {"targets", "Acts on", "What the brush shapes: guides, part lines, flow arrows"},
        {"erases", "Erases",
         "What Erase removes: guides (with their children), parts, flow arrows"},
        {"newGuides", "New guides",
         "Match nearby guides' shape and maps, or the length and segments of a standing guide"},
        {"spacing", "Spacing", "The distance between the guides a drag places"},
        {"soloNewGuides", "Solo new guides",
         "New guides stay unfrozen and every other guide is frozen, so the brushes work on the "
         "new ones at once (Shift+click a guide to solo it, Unfreeze All to free them all)"},
        {"parts", "Parts", "The next part's name, and the parts drawn so far"},
        {"flow", "Flow",
         "What a click or drag lays: arrows, or a sink (brush-sized) hair turns around"},
        {"map", "Map", "The map painted, the value (or color and channels) it is painted toward"},
        {"smoothStrength", "Smooth",
         "How much Shift+drag smooths a map per stamp (past 1: several passes)"},
        {"selection", "Selection",
         "How the lasso adds to or replaces the selection, and the soft radius"},
        {"freezeMask", "Freeze mask", "The frozen guides draw blue; Unfreeze All clears the mask"},
        {"tubeChannel", "Paints",
         "What the Shape brush paints on the tubes near it: their width, their flatness (toward a "
         "flat ribbon) or their twist about the guide; Ctrl does the opposite"},
        {"tube", "Tube",
         "The selected (or soloed) guides' tubes as a whole: their shape, width, flatness and "
         "twist, the groom's shape library (custom outlines, drawn in the shape editor), the shape "
         "new guides take (Place, Draw), and the groom's Fill Tubes (strands fill the tubes) and "
         "Tube Blend (the soft edge round them)"},
    };
    return catalog;
}

// Scans from the top and stops at the first match, so a duplicate key would hide the later row.
// "radius" matches the first row at once; "Radius" is a label, not a key, so it passes every row
// and gives null.
const BrushSettingInfo* brushSetting(const std::string& key) {
    // The row must be bound by reference: with a copy, the returned address would point at a loop
    // variable that is gone after the return.
    for (const BrushSettingInfo& row : brushSettingCatalog())
        if (row.key == key)
            return &row;
    // An unknown key is an ordinary outcome here, so callers have to test the pointer before
    // reading a label.
    return nullptr;
}

} // namespace velloran
