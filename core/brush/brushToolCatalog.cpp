/*
 * Holds the fixed table of brush tools and answers lookups against it. The table is built once, on
 * the first call that needs it, from rows written in rail order; each row's position then becomes
 * its order number. The settings lists come from two shared base lists, adjusted per tool, or are
 * spelled out in the row. Lookups by key and by group scan that one table and return pointers into
 * it instead of copies, so callers share the same rows.
 */
#include "brush/brushToolCatalog.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

namespace velloran {

namespace {

// Constant-initialised, so they are ready before any static initialiser can build the catalogue.
constexpr std::array<const char*, 9> kPlain{"radius",         "strength", "falloff",
                                            "falloffProfile", "symmetry", "selectedOnly",
                                            "pressure",       "collide",  "frontFacingOnly"};
// The plain list plus strengthProfile, which sits right after falloffProfile. It is a separate
// array because settingsFrom can only append at the end, and the position of a key is its display
// position.
constexpr std::array<const char*, 10> kShaping{
    "radius",   "strength",     "falloff",  "falloffProfile", "strengthProfile",
    "symmetry", "selectedOnly", "pressure", "collide",        "frontFacingOnly"};

// A base list without the keys of `without`, then with those of `with` appended.
std::vector<std::string> settingsFrom(std::span<const char* const> base,
                                      std::initializer_list<const char*> with,
                                      std::initializer_list<const char*> without = {}) {
    // The base arrays are constants shared by many rows, so the edits are made on a fresh copy of
    // owned strings.
    std::vector<std::string> keys(base.begin(), base.end());
    // Removal runs before appending, so a key named in both lists would end up once, at the end. A
    // key that is absent from the base is simply not found and changes nothing. For the shape
    // tool, the 10 shaping keys lose collide and gain tubeChannel and tube, which makes 11.
    for (const char* key : without)
        keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    // Appended keys are not checked against the base, so a row must not pass one that the base
    // already holds, or the list would carry it twice.
    keys.insert(keys.end(), with.begin(), with.end());
    return keys;
}

// Makes one row, using the key as the icon name too. The defaultStrength and worksBothWays
// arguments belong together: a row with true has a help text that says what a negative strength
// does.
BrushToolInfo tool(const char* key, const char* label, BrushGroup group, float defaultStrength,
                   bool worksBothWays, std::vector<std::string> settings, const char* help) {
    // The values are matched to the members of BrushToolInfo by position, so reordering or
    // inserting a member there means changing this line. The 0 is a placeholder that buildCatalog
    // replaces with the row's index.
    return {key, label, group, 0, key, defaultStrength, worksBothWays, help, std::move(settings)};
}

// Rows of one group stand together, and the groups follow the order of the enumeration. Moving a
// row changes its order number and its place in brushToolsInGroup; a new row needs a key no other
// row has, since brushTool stops at the first match.
std::vector<BrushToolInfo> buildCatalog() {
    using G = BrushGroup;
    // Tools that use few of the common settings, such as place, draw, part and select, write their
    // list out instead of starting from a base. The order within such a list matters just as it
    // does in the bases.
    const BrushToolInfo rows[] = {
        tool("place", "Place", G::create, 1, false,
             {"symmetry", "collide", "newGuides", "spacing", "soloNewGuides", "tube"},
             "Click the scalp for a guide; drag to place many, spaced. New guides copy their "
             "neighbors' shape. With a child group picked, places children by hand (each follows "
             "the nearest parent)."),
        tool("draw", "Draw", G::create, 1, false,
             {"symmetry", "collide", "newGuides", "soloNewGuides", "tube"},
             "Press on the scalp and draw a guide's shape."),
        tool("part", "Part", G::create, 1, false, {"symmetry", "parts"},
             "Draw a part freehand on the scalp: hair does not mix across it, and the Part node "
             "opens it."),
        tool("flow", "Flow", G::create, 1, false,
             {"radius", "strength", "falloff", "falloffProfile", "pressure", "frontFacingOnly",
              "flow"},
             "Drag on the scalp to lay direction arrows; drag over arrows to comb them (Ctrl: "
             "erase); or place whorls and other sinks hair turns around. The Flow node lays short "
             "hair along them: vellus, fur, brows, no guides needed."),
        tool("comb", "Comb", G::shape, 1, false, settingsFrom(kShaping, {"stretch", "targets"}),
             "Drag guides along the stroke, roots pinned (Stretch: they get longer or shorter as "
             "you pull)."),
        tool("slide", "Slide", G::shape, 1, false, settingsFrom(kPlain, {}),
             "Move roots along the scalp; guides keep their shape (fix a root without "
             "redrawing)."),
        tool("smooth", "Smooth", G::shape, 0.5f, false, settingsFrom(kShaping, {"targets"}),
             "Take kinks out, lengths kept."),
        tool("straighten", "Straighten", G::shape, 0.5f, false, settingsFrom(kShaping, {"targets"}),
             "Relax guides toward the straight line along their root direction."),
        tool("lift", "Lift", G::shape, 0.5f, true, settingsFrom(kShaping, {}),
             "Stand guides up toward their root normal (negative: lay them down)."),
        tool("twist", "Twist", G::shape, 0.5f, true, settingsFrom(kShaping, {"targets"}),
             "Swing guides around their root (negative: the other way)."),
        tool("curl", "Curl", G::shape, 0.5f, true, settingsFrom(kShaping, {}),
             "Curl guides toward the tip (negative: the other way)."),
        tool("attract", "Attract", G::shape, 0.5f, true, settingsFrom(kShaping, {"targets"}),
             "Pull tips together toward the brush center (negative: push apart)."),
        tool("direction", "Direction", G::shape, 0.5f, false, settingsFrom(kShaping, {}),
             "Turn guides about their roots toward the way you stroke, lengths kept (Ctrl: away "
             "from it)."),
        tool("noise", "Noise", G::shape, 0.5f, true, settingsFrom(kShaping, {}),
             "Add smooth random jitter along guides, the same pattern each stroke builds up "
             "(negative or Ctrl: smooth it out)."),
        tool("shape", "Shape", G::shape, 0.5f, true,
             settingsFrom(kShaping, {"tubeChannel", "tube"}, {"collide"}),
             "Paint guides' tubes near the brush: Width grows them (Ctrl shrinks), Flatness "
             "flattens them toward a ribbon (Ctrl rounds them), Twist turns them about the guide "
             "(Ctrl the other way); Shift smooths what it paints along the guides. Children and "
             "Fill Tubes strands follow."),
        tool("cut", "Cut", G::trim, 1, false, settingsFrom(kPlain, {"targets"}),
             "Trim guides where the brush touches them (Ctrl grows)."),
        tool("length", "Length", G::trim, 1, true, settingsFrom(kPlain, {"targets"}),
             "Grow guides evenly (negative: shorten)."),
        tool("erase", "Erase", G::trim, 1, false, settingsFrom(kPlain, {"erases"}),
             "Remove what the brush touches: guides (with their children), parts and flow arrows "
             "(choose below). Not the scattered hair itself: to take hair away, paint the density "
             "map holding Ctrl (Maps > New map > For: Setting: Density > Create)."),
        tool("paint", "Paint", G::paint, 0.5f, false,
             settingsFrom(kPlain, {"map", "smoothStrength"}, {"collide"}),
             "Paint the map picked in the list toward the value, or a color map toward the color "
             "in the channels ticked (Ctrl: a gray map toward 0, or 1 when the value is 0; a "
             "color map toward the inverse color; Shift+drag: smooth). Guide maps paint over the "
             "guides, scalp maps over the scalp. Maps > New map > For: Setting: Density (Width, "
             "Length...) > Create makes a map a setting reads: Ctrl on the density map removes "
             "hair."),
        tool("select", "Select", G::guides, 1, false, {"symmetry", "selection"},
             "Click a guide or drag a box around guides (Shift: toggle, Ctrl: deselect, "
             "Ctrl+Shift: add): the rest freeze, so brushes work on the selection; a pick of "
             "nothing unfreezes every guide. With "
             "symmetry, the mirror guides are picked too."),
        tool("freeze", "Freeze", G::guides, 1, false,
             settingsFrom(kPlain, {"freezeMask"}, {"collide"}),
             "Paint the freeze mask: brushes leave frozen guides alone (they draw blue). Ctrl: "
             "unfreeze."),
    };
    // The array elements are const, so they are copied into the vector, not moved. This happens
    // once per process, because only the static in brushToolCatalog calls this function.
    std::vector<BrushToolInfo> catalog(std::begin(rows), std::end(rows));
    // Numbering by loop keeps order equal to the index when rows are inserted or moved. With the
    // present rows place gets 0, comb 4, cut 15 and freeze 20.
    for (std::size_t i = 0; i < catalog.size(); ++i)
        catalog[i].order = static_cast<int32_t>(i);
    return catalog;
}

} // namespace

// Compares whole strings in a linear scan, so "falloff" does not match a tool that lists only
// "falloffProfile".
bool BrushToolInfo::shows(const std::string& setting) const {
    return std::find(settings.begin(), settings.end(), setting) != settings.end();
}

const std::vector<BrushToolInfo>& brushToolCatalog() {
    // A function-local static is initialised when control first reaches it, and concurrent first
    // callers wait for it. That also lets another static initialiser call in here early, as long
    // as the base arrays stay constexpr.
    static const std::vector<BrushToolInfo> catalog = buildCatalog();
    return catalog;
}

// The loop variable has to be a reference: the address returned is that of the element in the
// static table, whereas a by-value copy would be gone on return. "comb" finds a row, while "Comb"
// gives null, because labels are not searched.
const BrushToolInfo* brushTool(const std::string& key) {
    for (const BrushToolInfo& row : brushToolCatalog())
        if (row.key == key)
            return &row;
    return nullptr;
}

// The vector belongs to the caller but the rows it points to do not. For trim it holds cut, length
// and erase, in that order.
std::vector<const BrushToolInfo*> brushToolsInGroup(BrushGroup group) {
    std::vector<const BrushToolInfo*> rows;
    for (const BrushToolInfo& row : brushToolCatalog())
        if (row.group == group)
            rows.push_back(&row);
    return rows;
}

// Written by hand, so a value added to BrushGroup has to be added here as well, and to
// brushGroupName, or it will be missing from the list or have an empty name.
const std::vector<BrushGroup>& brushGroups() {
    static const std::vector<BrushGroup> groups{BrushGroup::create, BrushGroup::shape,
                                                BrushGroup::trim, BrushGroup::paint,
                                                BrushGroup::guides};
    return groups;
}

std::string brushGroupName(BrushGroup group) {
    // There is no default label, which lets a compiler that checks enum switches report a value
    // without a case. Values cast from an integer outside the enumeration fall through to the
    // empty string below.
    switch (group) {
    case BrushGroup::create:
        return "Create";
    case BrushGroup::shape:
        return "Shape";
    case BrushGroup::trim:
        return "Trim";
    case BrushGroup::paint:
        return "Paint";
    case BrushGroup::guides:
        return "Guides";
    }
    return {};
}

} // namespace velloran
