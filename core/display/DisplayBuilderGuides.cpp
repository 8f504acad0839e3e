/*
 * Builds the guide curves, guide tubes and guide dots of the frame, with the clump centres added
 * to the dots. buildGuides sets tints and dot size on each build, then hashes what the geometry
 * depends on and returns if groupChanged reports no change. Otherwise it gathers the parsed
 * settings in a GuideDrawing, and appendGuides walks the guides in order to give curves and tubes
 * their place in the buffers before parallel tasks fill them. Dots follow the curves because they
 * use the same colours and may read the resampled points. The results reach storeLayer through
 * guideCurves_ and guideTubes_, which also take part in setting up the buffers.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/detail/GuideCurveCache.h"
#include "display/detail/guideCurveSegments.h"
#include "display/detail/hsvSectors.h"
#include "display/detail/writeGuideTube.h"
#include "display/guideColors.h"
#include "display/parseGroupColors.h"
#include "display/parseNameSet.h"
#include "guides/GuideHierarchy.h"
#include "strands/clamp01.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace velloran {

namespace {

constexpr uint32_t guidesGroup = 2;
constexpr uint32_t guideTubesLayer = 8;
constexpr int drawnGuideLevels = 8;
// Dots of mode 2 are strided down to about this many, whatever the number of guides.
constexpr uint64_t guideDotBudget = 2500;

// Settings are user values: 32 x guidePoints and activeGuideLevel + 1 are formed in 64 bits and
// folded as their two's complement.
uint64_t guideKeyWord(int64_t value) { return static_cast<uint64_t>(value); }

// Folds in the settings that shape or colour the curves, tubes and dots. A setting that is read
// below but not folded in here would leave the old geometry up after it changes. Tube colour and
// dot size stay out because buildGuides writes them to the frame before the key is compared.
uint64_t guideGroupKey(const DisplayInputs& inputs, const DisplaySettings& settings, int segments,
                       int count) {
    // The switches take the values 1 to 16 and the dot mode starts at 32, so they do not overlap.
    // Guides shown with the palette and dot mode 2 give 1 + 16 + 64 = 81.
    const int64_t flags = (settings.showGuides ? 1 : 0) + (settings.showTubes ? 2 : 0) +
                          (settings.guideColorMode == 1 ? 4 : 0) +
                          (settings.guideColorMode == 2 ? 8 : 0) +
                          (settings.useGuidePalette ? 16 : 0) + 32 * int64_t{settings.guidePoints};
    uint64_t k = hashMix(inputs.guidesVersion);
    k = hashCombine(k, guideKeyWord(flags));
    k = hashCombine(k, settings.guideRevision);
    // Segments 8 and count 10 pack to 328. Different pairs give different words as long as
    // segments stays within 0 to 31.
    k = hashCombine(k, guideKeyWord(segments + 32 * count));
    k = hashRawBytes(k, settings.hiddenGroups.data(), settings.hiddenGroups.size());
    k = hashRawBytes(k, settings.groupColors.data(), settings.groupColors.size());
    k = hashCombine(k, guideKeyWord(int64_t{settings.activeGuideLevel} + 1));
    k = hashCombine(k, settings.guideColor.x);
    k = hashCombine(k, settings.guideColor.y);
    k = hashCombine(k, settings.guideColor.z);
    k = hashRawBytes(k, settings.guideAttribute.data(), settings.guideAttribute.size());
    // The palette and the frozen colour are read too: without them a change would leave the
    // old colours up.
    for (const Vec3f& c : settings.guidePalette) {
        k = hashCombine(k, c.x);
        k = hashCombine(k, c.y);
        k = hashCombine(k, c.z);
    }
    k = hashCombine(k, settings.frozenGuideColor.x);
    k = hashCombine(k, settings.frozenGuideColor.y);
    return hashCombine(k, settings.frozenGuideColor.z);
}

// The size goes in first, so lists of different length start from different seeds and an empty
// list has a hash too.
uint64_t clumpCentersHash(const std::vector<Vec3f>& centers) {
    uint64_t h = hashMix(centers.size() + 1);
    for (const Vec3f& c : centers) {
        h = hashCombine(h, c.x);
        h = hashCombine(h, c.y);
        h = hashCombine(h, c.z);
    }
    return h;
}

// What one rebuild of group 2 derives from the settings and the hierarchy once.
struct GuideDrawing {
    // Both references point at the caller's objects, which must outlive this struct; buildGuides
    // keeps it on the stack for one rebuild.
    const GuideHierarchy& hierarchy;
    const DisplaySettings& settings;
    int segments = 1;
    int count = 0; // dots per guide minus one in mode 2; 0: the guide's own points
    uint64_t stride = 1;
    std::array<Vec3f, drawnGuideLevels> levelColors{};
    std::set<std::string> hidden{};
    std::map<std::string, Vec3f> groupColors{};
    bool hasAttributes = false;
};

// What the guides of one group share: the record, its level and whether they are drawn (level
// 0 to 7, name not hidden).
struct GroupDrawing {
    const GuideGroup* group = nullptr;
    int level = -1;
    bool drawn = false;
};

// A group id without a record can still be drawn if its level is in range, because it has no name
// to look up among the hidden ones.
GroupDrawing groupDrawing(const GuideDrawing& d, uint32_t id) {
    GroupDrawing g{d.hierarchy.group(id), d.hierarchy.groupLevel(id)};
    g.drawn = g.level >= 0 && g.level < drawnGuideLevels &&
              (d.hidden.empty() || !g.group || d.hidden.count(g.group->name) == 0);
    return g;
}

// Each rule that applies replaces the colour chosen before it.
Vec3f guideColor(const GuideDrawing& d, const HierarchyGuide& guide, const GroupDrawing& g) {
    const DisplaySettings& s = d.settings;
    const int level = g.level;
    // The level indexes the array unchecked, so this may be called only for a group whose drawn
    // flag is set. Dimming for the active level comes last and scales whichever colour won.
    Vec3f color = d.levelColors[static_cast<std::size_t>(level)];
    if (s.guideColorMode == 2) {
        // Keeping only the fraction wraps the hue into 0 to 1 and spreads neighbouring ids apart:
        // group 0 gets 0.6, group 1 about 0.218, group 2 about 0.836.
        const double hue = static_cast<double>(guide.group) * 0.618034 + 0.6;
        color = detail::hsvSectors(static_cast<float>(hue - std::floor(hue)), 0.75f, 0.95f);
    }
    const GuideGroup* group = g.group;
    if (group && group->hasColor)
        color = group->color;
    if (group && !d.groupColors.empty())
        if (const auto it = d.groupColors.find(group->name); it != d.groupColors.end())
            color = it->second;
    if (d.hasAttributes) {
        if (s.guideColorMode == 1) {
            float value = 0.0f;
            d.hierarchy.inheritedAttribute(&guide, s.guideAttribute, value);
            // A value of 0.5 gives 0.54, and 0 gives 0.08, the same grey the branch below uses
            // when the hierarchy has no attributes.
            const float grey = 0.08f + 0.92f * clamp01(value);
            color = {grey, grey, grey};
        }
        static const std::string freezeAttribute = "freeze";
        float freeze = 0.0f;
        if (d.hierarchy.inheritedAttribute(&guide, freezeAttribute, freeze) && freeze >= 0.5f)
            color = s.frozenGuideColor;
    } else if (s.guideColorMode == 1) {
        color = {0.08f, 0.08f, 0.08f};
    }
    // A negative active level switches the dimming off. Otherwise guides of other levels, frozen
    // ones included, keep a quarter of their colour.
    if (s.activeGuideLevel >= 0 && s.activeGuideLevel != level)
        color = color * 0.25f;
    return color;
}

// Mode 1: the first and last candidate; mode 2: every stride-th, the first and the last. The
// candidates are, in mode 2 with a count, the drawn curve resampled into count + 1 points, else
// the guide's own points.
void appendGuideDots(const GuideDrawing& d, std::size_t index, const Vec3f& color,
                     const detail::GuideCurveCache& curves, GuidePoints& dots) {
    const int mode = d.settings.guidePoints;
    const std::vector<Vec3f>& points = d.hierarchy.guides[index].points;
    const Vec3f* candidates = points.data();
    uint64_t n = points.size();
    if (mode == 2 && d.count > 0) {
        n = static_cast<uint64_t>(d.count) + 1;
        // Holds count + 1 points, because buildGuides passes that number to begin under the same
        // condition.
        candidates = curves.dotCandidates(index);
    }
    for (uint64_t i = 0; i < n; ++i) {
        // The last candidate is kept even where the stride misses it: with 10 candidates and
        // stride 4, mode 2 keeps 0, 4, 8 and 9.
        const bool end = i == 0 || i + 1 == n;
        if ((mode == 1 && end) || (mode == 2 && (end || i % d.stride == 0))) {
            dots.positions.push_back(candidates[i]);
            dots.colors.push_back(color);
        }
    }
}

// One guide's curve in the lines.
struct DrawnCurve {
    std::size_t guide = 0;
    Vec3f color;
    detail::GuideCurveCache::Placement at;
};

// Curves of this many guides per task of the colour fill.
constexpr std::size_t curvesPerTask = 64;

// One guide's tube in the mesh.
struct DrawnTube {
    std::size_t guide = 0;
    uint64_t firstVertex = 0;
    uint64_t firstIndex = 0;
};

// Tubes per task of their write: 16 tubes of 401 vertices are about 80 us.
constexpr std::size_t tubesPerTask = 16;

// Sizes the mesh (whose old values are all overwritten) and writes the tubes into it side by
// side, each at its place in guide order.
void writeGuideTubes(const GuideHierarchy& hierarchy, const std::vector<DrawnTube>& tubes,
                     uint64_t vertices, uint64_t indices, DisplayGeometry& mesh) {
    // All resizing is done before the tasks start, since they write through raw pointers into
    // these arrays.
    mesh.positions.resize(3 * vertices);
    mesh.normals.resize(3 * vertices);
    mesh.indices.resize(indices);
    parallelFor(
        0, tubes.size(),
        [&](std::size_t k) {
            const DrawnTube& t = tubes[k];
            // Tubes have separate ranges, so no two tasks write the same element. The first vertex
            // is also passed as a number, so that the tube's indices can refer to the shared mesh.
            detail::writeGuideTube(
                hierarchy.guides[t.guide], hierarchy.widthScale(),
                static_cast<uint32_t>(t.firstVertex), mesh.positions.data() + 3 * t.firstVertex,
                mesh.normals.data() + 3 * t.firstVertex, mesh.indices.data() + t.firstIndex);
        },
        tubesPerTask);
}

void appendGuides(GuideDrawing& d, detail::GuideCurveCache& curves, DisplayGeometry& lines,
                  DisplayGeometry& mesh, GuidePoints& dots) {
    const DisplaySettings& s = d.settings;
    const std::vector<HierarchyGuide>& guides = d.hierarchy.guides;
    if (s.showGuides && s.guidePoints == 2) {
        uint64_t candidates = 0;
        for (const HierarchyGuide& g : guides)
            candidates += d.count > 0 ? static_cast<uint64_t>(d.count) + 1 : g.points.size();
        // Division rounded up: 10000 candidates give stride 4, 10001 give 5. The lower bound of 1
        // covers having no candidates and keeps the modulo in appendGuideDots from dividing by
        // zero.
        d.stride = std::max<uint64_t>(1, (candidates + guideDotBudget - 1) / guideDotBudget);
    }
    // Groups are few and looked up linearly: once per group, not per guide.
    std::unordered_map<uint32_t, GroupDrawing> groups;
    std::vector<DrawnCurve> drawn;
    std::vector<DrawnTube> tubes;
    uint64_t tubeVertices = 0;
    uint64_t tubeIndices = 0;
    for (std::size_t index = 0; index < guides.size(); ++index) {
        const HierarchyGuide& guide = guides[index];
        // An entry that exists is left untouched, so groupDrawing runs once per group id.
        auto [at, isNew] = groups.try_emplace(guide.group);
        if (isNew)
            at->second = groupDrawing(d, guide.group);
        const GroupDrawing& group = at->second;
        if (!group.drawn)
            continue;
        // Collected before the two-point test below, so a shorter guide still gets its entry,
        // sized by guideTubeSize. The offsets are running sums: after tubes of 10 and 20 vertices
        // the next one starts at 30.
        if (s.showTubes) {
            const detail::GuideTubeSize size = detail::guideTubeSize(guide);
            tubes.push_back({index, tubeVertices, tubeIndices});
            tubeVertices += size.vertices;
            tubeIndices += size.indices;
        }
        if (!s.showGuides || guide.points.size() < 2)
            continue;
        drawn.push_back({index, guideColor(d, guide, group), curves.place(index, guide.points)});
    }
    if (s.showTubes)
        writeGuideTubes(d.hierarchy, tubes, tubeVertices, tubeIndices, mesh);
    if (!s.showGuides)
        return;
    // Must come before the colour fill, which writes into lines.colors without sizing it.
    curves.write(lines);
    parallelFor(
        0, drawn.size(),
        [&](std::size_t k) {
            const DrawnCurve& c = drawn[k];
            // Four floats per vertex: a curve whose first vertex is 100 starts at float 400. The
            // parallel fill relies on placements that do not overlap.
            float* rgba = lines.colors.data() + 4 * c.at.firstVertex;
            for (uint64_t v = 0; v < c.at.vertexCount; ++v, rgba += 4) {
                rgba[0] = c.color.x;
                rgba[1] = c.color.y;
                rgba[2] = c.color.z;
                rgba[3] = 1.0f;
            }
        },
        curvesPerTask);
    // Runs serially because the dots are appended to shared vectors. Guides left out of the drawn
    // list get no dots.
    if (s.guidePoints != 0)
        for (const DrawnCurve& c : drawn)
            appendGuideDots(d, c.guide, c.color, curves, dots);
}

} // namespace

void DisplayBuilder::buildGuides(const DisplayInputs& inputs, const DisplaySettings& settings) {
    // The curves carry their colours per vertex, so the tint stays white. Being set before the key
    // test, these values follow the settings even when nothing is rebuilt.
    frame_.layers[guideCurvesLayer].color = {1.0f, 1.0f, 1.0f, 1.0f};
    frame_.layers[guideTubesLayer].color = settings.tubeColor;
    frame_.guidePointSize = settings.guidePointSize + settings.guideWidth;
    const int segments = detail::guideCurveSegments(settings);
    // Clamped before hashing, so that 64 and 100 share a key and switching between them rebuilds
    // nothing.
    const int count = std::clamp(settings.guidePointCount, 0, 64);
    uint64_t key = guideGroupKey(inputs, settings, segments, count);
    if (inputs.clumpCenters) {
        // The hash is renewed when the pointer changes, not the contents, so a list must not be
        // edited in place once it was handed in.
        if (inputs.clumpCenters != clumpCenters_) {
            clumpCenters_ = inputs.clumpCenters;
            clumpCentersHash_ = clumpCentersHash(*clumpCenters_);
        }
        key = hashCombine(key, clumpCentersHash_);
        key = hashCombine(key, settings.clumpCenterColor.x);
        key = hashCombine(key, settings.clumpCenterColor.y);
        key = hashCombine(key, settings.clumpCenterColor.z);
    }
    // The dots are cleared after this test, not before, so an unchanged group keeps the ones in
    // the frame.
    if (!groupChanged(guidesGroup, key))
        return;
    DisplayGeometry lines;
    const bool drawn = inputs.hierarchy && (settings.showGuides || settings.showTubes);
    // Taken from guideTubes_ only when writeGuideTubes will run and overwrite it; otherwise the
    // mesh starts empty.
    DisplayGeometry mesh = drawn && settings.showTubes ? guideTubes_.take() : DisplayGeometry{};
    mesh.triangles = true;
    mesh.surface = true;
    GuidePoints& dots = frame_.guidePoints;
    dots.positions.clear();
    dots.colors.clear();
    const bool candidates = settings.guidePoints == 2 && count > 0;
    // Called for 0 guides when nothing is drawn, so that finish below follows a begin in either
    // case.
    guideCurves_.begin(drawn ? inputs.hierarchy->guides.size() : 0, segments,
                       candidates ? static_cast<std::size_t>(count) + 1 : 0);
    if (drawn) {
        GuideDrawing drawing{*inputs.hierarchy, settings};
        drawing.segments = segments;
        drawing.count = count;
        for (int level = 0; level < drawnGuideLevels; ++level)
            drawing.levelColors[static_cast<std::size_t>(level)] =
                settings.useGuidePalette ? paletteColor(settings.guidePalette, level)
                                         : guideLevelColor(settings.guideColor, level);
        drawing.hidden = parseNameSet(settings.hiddenGroups);
        drawing.groupColors = parseGroupColors(settings.groupColors);
        drawing.hasAttributes = inputs.hierarchy->hasAttributes();
        appendGuides(drawing, guideCurves_, lines, mesh, dots);
    }
    // Independent of showGuides and of the stride: the centres are all appended, after the guides'
    // dots.
    if (inputs.clumpCenters) {
        for (const Vec3f& c : *inputs.clumpCenters) {
            dots.positions.push_back(c);
            dots.colors.push_back(settings.clumpCenterColor);
        }
    }
    lines.overlay = true;
    storeLayer(guideCurvesLayer, guideCurves_.finish(std::move(lines)));
    storeLayer(guideTubesLayer, guideTubes_.share(std::move(mesh)));
}

} // namespace velloran
