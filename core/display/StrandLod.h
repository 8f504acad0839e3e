#pragma once

#include "display/ClumpSet.h"
#include "display/LodSelection.h"
#include "display/LodView.h"
#include "display/StrandLodSettings.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;
struct StrandColors;

// A thin segment of the thin mask that may keep a fragment opaque: the viewport draws it in both
// of its passes.
inline constexpr uint8_t thinSegment = 1;
// A thin segment surely between 0.1 and 1 pixel wide and short of covering its pixels, so that
// every fragment of it blends: the opaque pass would discard them all.
inline constexpr uint8_t translucentSegment = 2;

// Thins the strands the viewport's line path draws from far away, per clump, so that each
// clump covers its pixels as densely as all of its strands would; clumps narrower than 0.75
// pixel become one averaged clump line. The choice depends only on the depths the groom can
// lie at, never on the direction it is seen from. One owner, one thread, no lock (a grouping
// ahead reads only its own set on a thread of its own, and is handed over through a future);
// the loops inside run on the pool and give the same result at any thread count. Throws nothing of
// its own.
class StrandLod {
public:
    // No source, no clumps, a new selection, default settings.
    StrandLod();
    ~StrandLod();
    StrandLod(const StrandLod&) = delete;
    StrandLod& operator=(const StrandLod&) = delete;

    // Takes the strands to draw (nothing happens for the same object) and groups them by the
    // per-strand channel clumpAttribute when it holds one value per strand, else by a grid
    // over the roots. The grouping and the last choices survive a new set whose ids, offsets
    // and clump values (for the grid, roots) are the same; the samples are rebuilt for every new
    // set.
    void setSource(std::shared_ptr<const StrandSet> strands, const std::string& clumpAttribute);

    // Groups strands expected as a later source (the groom a stroke's preview stands in for) on
    // a thread of their own; a setSource of a set with the same ids, offsets and clump values
    // (for the grid, roots) takes that grouping, waiting for it if need be. Nothing happens for the
    // object grouped ahead last, for a set whose grouping is the current or the previous one, nor
    // while a grouping ahead still runs (a later call tries again).
    void groupAhead(std::shared_ptr<const StrandSet> strands, const std::string& clumpAttribute);

    // Chooses the drawn subset for the view; the reference stays valid until the next call.
    // A call that repeats the view and settings of the last two under the same source returns
    // the selection at once: the choices' hysteresis holds after one repeat, and every frame of
    // an orbit at one distance asks again (17 ms at 1M strands).
    const LodSelection& update(const LodView& view, const StrandLodSettings& settings);

    // The line index list of the selection (pairs of global point indices of the source) with
    // where each range starts: levels 0 to 31 at offsets[L], the thin segments at
    // offsets[lodThinRange], those of them marked thinSegment again at
    // offsets[lodOpaqueThinRange], the size last. The same for any thread count.
    std::vector<uint32_t> lineIndices(LodRangeOffsets& offsets) const;

    // segmentCounts[range]; 0 without a source or for a range outside [0, lodRangeCount).
    uint64_t segmentCount(int32_t range) const;

    // The clump lines of the selection (one strand per replaced clump along its mean curve,
    // with coverage widths), cached by the selection's clumpLineKey; null without a valid
    // selection or a replaced clump.
    std::shared_ptr<const StrandSet> clumpLines();

    // The clump lines with per-point colours averaged from at most 256 strands of each clump
    // in the source's colours; cached while the lines and the colours' key (when not 0) stand.
    // Null without clump lines or when colors describes another strand count.
    std::shared_ptr<const StrandColors> clumpLineColors(const StrandColors& colors);

    const ClumpSet& clumps() const { return *clumps_; }
    const LodSelection& selection() const { return selection_; }
    const StrandLodSettings& settings() const { return settings_; }
    // One byte per source point, thinSegment or translucentSegment when the segment that starts
    // there is thin, else 0; empty when no level-0 clump was split.
    const std::vector<uint8_t>& thinMask() const { return thinMask_; }
    // The source's bounds.
    const Vec3f& center() const { return center_; }
    float radius() const { return radius_; }
    bool usesClumpAttribute() const { return usesClumpAttribute_; }
    // Raised by every new grouping and every new set of samples.
    uint64_t clumpGeneration() const { return clumpGeneration_; }
    uint64_t sampleGeneration() const { return sampleGeneration_; }

private:
    void buildSamples();
    void dropClumpLines();
    // Stores the settings and a selection that is not valid, holding the view.
    const LodSelection& drawEveryStrand(const LodView& view, const StrandLodSettings& settings);

    std::shared_ptr<const StrandSet> source_;
    std::unique_ptr<ClumpSet> clumps_;
    // The grouping before the current one, for a source whose grouping comes back: a stroke
    // shows its preview's strands and then the groom it committed (at 1M strands grouping
    // them again held the commit's landing about 70 ms).
    std::unique_ptr<ClumpSet> previousClumps_;
    // The grouping groupAhead began under aheadKey_, of the set aheadSource_ (not kept alive
    // by it: only told apart).
    std::future<std::unique_ptr<ClumpSet>> aheadClumps_;
    std::weak_ptr<const StrandSet> aheadSource_;
    uint64_t aheadKey_ = 0;
    LodSelection selection_;
    StrandLodSettings settings_;
    std::vector<uint8_t> thinMask_;
    std::shared_ptr<const StrandSet> clumpLineCache_;
    uint64_t clumpLineCacheKey_ = 0;
    std::shared_ptr<const StrandColors> colorCache_;
    uint64_t colorCacheKey_ = 0;
    Vec3f center_;
    float radius_ = 0.0f;
    bool usesClumpAttribute_ = false;
    bool hasWidths_ = false;
    uint64_t clumpGeneration_ = 0;
    uint64_t sampleGeneration_ = 0;

    // What an update depends on besides the source's strands, which the generations stand for.
    struct UpdateInputs {
        LodView view;
        StrandLodSettings settings;
        uint64_t clumpGeneration = 0;
        uint64_t sampleGeneration = 0;
        friend bool operator==(const UpdateInputs&, const UpdateInputs&) = default;
    };
    std::optional<UpdateInputs> lastInputs_;
    // Whether the last update repeated the inputs of the one before it.
    bool lastRepeated_ = false;
};

} // namespace velloran
