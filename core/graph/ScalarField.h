#pragma once

#include "graph/FieldValue.h"
#include "graph/ParamValue.h"
#include "mesh/PointIndex.h"
#include "mesh/SubdividedSurface.h"
#include "strands/StrandRoot.h"
#include "strands/StrandSet.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

struct ChannelBinding;
class Expression;
struct GuideSet;
class ParamSet;
class ScalpMesh;
class Texture;

// A number parameter resolved once for one evaluation: a bound field times a scale, a map
// reference (a texture at the scalp's UVs, a scalp colour set, a strand channel, an expression
// or a layer painted on the guides), or the constant number. Root locations lie on the scalp
// given. Queries are const and may run from many threads once validate has returned; they trust
// the validated strands by count, so query those (or a copy sharing their channels) only.
class ScalarField {
public:
    // One guide layer's values at the guides' rest roots, blended at a position.
    struct GuideSampler {
        // One per guide with points, in guide order.
        std::vector<Vec3f> positions;
        // The guide's per-guide value of the layer, 0 where it has none.
        std::vector<float> values;
        // Over positions; empty without positions.
        PointIndex index;
        // Some guide holds the layer among its per-guide values.
        bool hasLayer = false;

        // The inverse squared distance blend of the 4 nearest guides: a guide within 1e-6 gives
        // its own value; 0 without guides.
        float valueAt(const Vec3f& position) const;
    };

    // Resolves the parameter: a bound field first, then a map reference, then the number. The
    // scalp and guides may be null; the scalp must outlive the field. Throws GraphError
    // "param '<name>': ..." when a map's source cannot be read.
    ScalarField(const ParamSet& params, const std::string& paramName, const ScalpMesh* scalp,
                const GuideSet* guides);

    // Checks the strands against what the value reads and binds their channels; call before any
    // query on them. Throws GraphError.
    void validate(const StrandSet& strands);

    // A copy reading another channel of the map (0 r, 1 g, 2 b, 3 a, 4 luminance) that shares
    // what the map resolved to, so a map read by several channels loads and indexes once.
    ScalarField withChannel(int component) const;

    // Inline: a constant costs a branch, a bound field a branch and its call.
    float atRoot(const StrandRoot& root) const {
        if (!mapped)
            return constant;
        return field_ ? field_->atRoot(root) * scale_ : mapAtRoot(root);
    }
    float atStrand(const StrandSet& strands, uint64_t strand) const {
        if (!mapped)
            return constant;
        return field_ ? field_->atStrand(strands, strand) * scale_ : mapAtStrand(strands, strand);
    }
    // `point` is the index within the strand.
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
        if (!mapped)
            return constant;
        if (field_)
            return field_->atPoint(strands, strand, point) * scale_;
        if (pointValues_ && matchesBoundPoints(strands))
            return ranged(pointValues_[strandOffset(strands, strand) + point]);
        return mapAtPoint(strands, strand, point);
    }
    // atPoint of every point of the strand, into out[0, strandPointCount(strand)): one lookup
    // per strand, then a run over a per-point attribute's values; an expression evaluates the
    // strand's points together, or once for the strand where it does not vary along it.
    void atStrandPoints(const StrandSet& strands, uint64_t strand, float* out) const;
    // The value at a location on the placement surface (the cage of a refined scalp, else the
    // scalp), carried onto the scalp first.
    float atMappedRoot(const StrandRoot& location) const;
    // The map's own value at a location on the scalp, through min and max. Throws GraphError
    // for a guide or attribute map without guides.
    float sampleMap(const StrandRoot& location) const;

    // An upper bound of the values (of an expression's 0 to 1 part only).
    float maxValue() const;
    // Whether the value can differ between points of one strand.
    bool perPoint() const;
    // Whether the value depends on the shape of the strands.
    bool readsStrands() const;
    // Whether the value reads channels of the strands.
    bool readsChannels() const;
    // Whether a strand's value depends on that strand alone: false for a bound field that says
    // so and for an expression reading the longest strand.
    bool isStrandLocal() const;

    // Where a map reference reads; may have turned from guide to colorSet. Meaningful only when
    // mapped without a field.
    MapSource source() const { return source_; }
    // The bound field, or null.
    const FieldValue* field() const { return field_.get(); }
    // An expression source reads the length of the longest strand.
    bool readsLongest() const;

    // The parameter's number, clamped to its limits; 0 when absent or a map reference.
    float constant = 0.0f;
    // A field is bound or the parameter holds a map reference.
    bool mapped = false;

private:
    float mapAtRoot(const StrandRoot& root) const;
    float mapAtStrand(const StrandSet& strands, uint64_t strand) const;
    float mapAtPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const;
    float ranged(float x) const { return min_ + (max_ - min_) * x; }
    // Inline reads of the attribute's per-point channel: a point costs a few loads.
    bool matchesBoundPoints(const StrandSet& strands) const;
    static uint64_t strandOffset(const StrandSet& strands, uint64_t strand);
    float channelPick(const std::array<float, 4>& rgba) const;
    // The channels cached by validate when the strands match its record by count, else found
    // by name.
    const std::vector<float>* strandChannelOf(const StrandSet& strands) const;
    const std::vector<float>* pointChannelOf(const StrandSet& strands) const;
    const ChannelBinding* bindingFor(const StrandSet& strands) const;
    bool isBound(const StrandSet& strands) const;
    void resolveMap(const MapRef& map, const GuideSet* guides);

    std::string paramName_;
    MapSource source_ = MapSource::texture;
    std::string name_;
    int channel_ = 0;
    float min_ = 0.0f;
    float max_ = 1.0f;
    const ScalpMesh* scalp_ = nullptr;
    SubdividedSurface surface_{nullptr};
    std::shared_ptr<const Texture> texture_;
    std::shared_ptr<const Expression> expression_;
    std::shared_ptr<const FieldValue> field_;
    float scale_ = 1.0f;
    std::shared_ptr<const GuideSampler> guideSampler_;
    const StrandSet* boundStrands_ = nullptr;
    uint64_t boundPointCount_ = 0;
    std::shared_ptr<const ChannelBinding> binding_;
    const std::vector<float>* pointChannel_ = nullptr;
    // The attribute's per-point values, found at validate; null for other sources.
    const float* pointValues_ = nullptr;
    uint64_t boundStrandCount_ = 0;
    const std::vector<float>* strandChannel_ = nullptr;
    // What a strand without points reads of the per-point channel.
    float pointChannelDefault_ = 0.0f;
};

inline bool ScalarField::matchesBoundPoints(const StrandSet& strands) const {
    return strands.strandCount() == boundStrandCount_ && strands.pointCount() == boundPointCount_;
}

inline uint64_t ScalarField::strandOffset(const StrandSet& strands, uint64_t strand) {
    return strands.offsets.get()[strand];
}

} // namespace velloran
