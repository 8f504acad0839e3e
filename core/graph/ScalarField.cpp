/*
 * Supplies the value of a float parameter at a scalp root, a strand or a strand point, from a
 * plain number, a connected field or a map. Construction settles the source and loads what does
 * not depend on strands; validate then looks up the channels or binds the expression for one
 * strand set. Later queries use those bound pointers when the set they are given matches by its
 * counts, and otherwise look the name up again. Attribute and guide maps can fall back on a
 * sampler that blends values from nearby guides. A connected field takes precedence over a stored
 * map.
 */
#include "graph/ScalarField.h"

#include "expression/Expression.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "graph/PathResolver.h"
#include "graph/mapExpression.h"
#include "guides/GuideSet.h"
#include "images/Texture.h"
#include "images/TextureError.h"
#include "images/loadTexture.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

namespace {

// Gathers guide positions and layer values in step, so the same index serves both lists. A guide
// without points adds no position but still counts towards hasLayer, and a guide lacking the layer
// contributes 0 rather than being left out.
std::shared_ptr<const ScalarField::GuideSampler>
guideSampler(const GuideSet& guides, const std::string& layer, const SubdividedSurface& surface) {
    auto sampler = std::make_shared<ScalarField::GuideSampler>();
    for (const Guide& guide : guides.guides) {
        const auto value = guide.attributes.find(layer);
        const bool carries = value != guide.attributes.end();
        sampler->hasLayer = sampler->hasLayer || carries;
        if (guide.points.empty())
            continue;
        sampler->positions.push_back(surface.positionAt(guide.root, guide.points.front()));
        sampler->values.push_back(carries ? value->second : 0.0f);
    }
    // The index is built once the list is complete, and not for an empty list.
    if (!sampler->positions.empty())
        sampler->index = PointIndex(sampler->positions);
    return sampler;
}

// Whether an expression source's value can change along a strand: as bound, or by the variables
// it reads where the strands are not the bound ones.
bool expressionVariesAlongStrands(const Expression& expression, const ChannelBinding* binding) {
    return binding ? binding->perPoint : expression.reads().pointVariables;
}

} // namespace

// Blends up to four nearest guides, weighting each by the inverse of its reported distance.
// Distances 1 and 4 with values 10 and 20 give weights 1 and 0.25, so (10 + 5) / 1.25 = 12. When
// none is found the weights stay 0 and the result is 0.
float ScalarField::GuideSampler::valueAt(const Vec3f& position) const {
    std::size_t nearest[4];
    float distances[4];
    const std::size_t found = index.nearest(position, 4, nearest, distances);
    double weights = 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < found; ++k) {
        // A guide practically at the position answers alone, which also keeps the division below
        // away from zero.
        if (distances[k] <= 1e-12f)
            return values[nearest[k]];
        const double weight = 1.0 / distances[k];
        weights += weight;
        sum += weight * values[nearest[k]];
    }
    return weights > 0.0 ? static_cast<float>(sum / weights) : 0.0f;
}

ScalarField::ScalarField(const ParamSet& params, const std::string& paramName,
                         const ScalpMesh* scalp, const GuideSet* guides)
    : paramName_(paramName), scalp_(scalp) {
    constant = static_cast<float>(params.getNumber(paramName, 0.0));
    field_ = params.field(paramName);
    const auto stored = params.values.find(paramName);
    const MapRef* map =
        stored == params.values.end() ? nullptr : std::get_if<MapRef>(&stored->second);
    if (map)
        constant = 0.0f;
    // A connected field ends the setup here, so a stored map is not resolved and cannot throw. The
    // stored number becomes a multiplier: 0.5 with a field whose maximum is 2 makes maxValue 1. A
    // stored map has no such number, so the multiplier is 1.
    if (field_) {
        mapped = true;
        scale_ = map ? 1.0f : constant;
        surface_ = SubdividedSurface(scalp);
        return;
    }
    if (map) {
        mapped = true;
        resolveMap(*map, guides);
    }
}

void ScalarField::resolveMap(const MapRef& map, const GuideSet* guides) {
    const std::string prefix = "param '" + paramName_ + "': ";
    source_ = map.kind;
    name_ = map.source;
    channel_ = map.component;
    min_ = map.min;
    max_ = map.max;
    if (source_ != MapSource::expression)
        surface_ = SubdividedSurface(scalp_);
    switch (source_) {
    case MapSource::texture:
        // Checked now because sampleMap later reads the scalp's UVs without testing for a scalp.
        if (!scalp_ || scalp_->cornerUvs().empty())
            throw GraphError(prefix + "a texture map needs a scalp with UVs");
        try {
            // Goes through the calling thread's current path resolver, so the resolver must be
            // installed while this object is constructed.
            texture_ = loadTexture(resolvePath(name_));
        } catch (const TextureError& e) {
            throw GraphError(prefix + e.what());
        }
        return;
    case MapSource::colorSet:
        if (!scalp_ || !scalp_->hasColorSet(name_))
            throw GraphError(prefix + "the scalp has no color set '" + name_ + "'");
        return;
    case MapSource::attribute:
        if (guides) {
            auto sampler = guideSampler(*guides, name_, surface_);
            // A missing layer is no error yet, since the strands may carry the attribute
            // themselves; validate decides that once they are known.
            if (sampler->hasLayer)
                guideSampler_ = std::move(sampler);
        }
        return;
    case MapSource::expression:
        expression_ = compileMapExpression(map, ExpressionKind::Number, paramName_);
        return;
    case MapSource::guide:
        break;
    }
    // A guide map may name a colour set instead of a layer. Changing source_ then makes the later
    // methods treat it as a colour set map. When guides are given and carry the layer, the layer
    // wins over a colour set of the same name.
    const bool colorSetOfName = scalp_ && scalp_->hasColorSet(name_);
    if (!guides) {
        if (colorSetOfName)
            source_ = MapSource::colorSet;
        // Without guides or such a colour set the map stays unresolved: validate can still find a
        // strand channel, while sampling at a root throws.
        return;
    }
    auto sampler = guideSampler(*guides, name_, surface_);
    if (!sampler->hasLayer && colorSetOfName) {
        source_ = MapSource::colorSet;
        return;
    }
    // Guides that yield no positions are accepted, with a sampler that has nothing to blend; the
    // error is kept for guides that have points but lack the layer.
    if (!sampler->hasLayer && !sampler->positions.empty())
        throw GraphError(prefix + "no guide carries the layer '" + name_ + "'");
    guideSampler_ = std::move(sampler);
}

void ScalarField::validate(const StrandSet& strands) {
    if (field_) {
        field_->validate(strands);
        return;
    }
    // Plain numbers, textures and colour sets read nothing by name from the strands, so they need
    // no binding.
    if (!mapped || source_ == MapSource::texture || source_ == MapSource::colorSet)
        return;
    const std::string prefix = "param '" + paramName_ + "': ";
    if (source_ == MapSource::expression) {
        binding_ = bindMapExpression(*expression_, strands, paramName_);
    } else if (source_ == MapSource::guide) {
        strandChannel_ = strands.strandChannel(name_);
        // Either source is enough here; mapAtStrand prefers the strand channel and turns to the
        // guides without one.
        if (!strandChannel_ && !guideSampler_)
            throw GraphError(prefix + "no guide layer '" + name_ +
                             "' on the strands (Interpolate writes it; paint it on the guides)");
    } else {
        // Finds both kinds of channel, because a point channel takes precedence and the strand
        // channel backs it up. The field does not own them: they are plain pointers, so the strand
        // set must outlive their use.
        pointChannel_ = strands.pointChannel(name_);
        strandChannel_ = strands.strandChannel(name_);
        pointChannelDefault_ = pointChannel_ ? strands.pointChannelDefault(name_) : 0.0f;
        pointValues_ = pointChannel_ ? pointChannel_->data() : nullptr;
        if (!pointChannel_ && !strandChannel_ && !guideSampler_)
            throw GraphError(prefix + "strands have no attribute '" + name_ + "'");
    }
    boundStrands_ = &strands;
    // The counts are kept so that later queries can tell whether the bound pointers fit the set
    // they are given.
    boundStrandCount_ = strands.strandCount();
    boundPointCount_ = strands.pointCount();
}

// The copy keeps the resolved source and any binding, so reading another component needs no second
// resolveMap or validate.
ScalarField ScalarField::withChannel(int component) const {
    ScalarField copy = *this;
    copy.channel_ = component;
    return copy;
}

bool ScalarField::isBound(const StrandSet& strands) const {
    return boundStrands_ && boundStrandCount_ == strands.strandCount();
}

const std::vector<float>* ScalarField::strandChannelOf(const StrandSet& strands) const {
    return isBound(strands) ? strandChannel_ : strands.strandChannel(name_);
}

const std::vector<float>* ScalarField::pointChannelOf(const StrandSet& strands) const {
    // Point channels are indexed by point, so the point count must agree as well as the strand
    // count; otherwise the channel is looked up in the given set.
    return isBound(strands) && strands.pointCount() == boundPointCount_
               ? pointChannel_
               : strands.pointChannel(name_);
}

const ChannelBinding* ScalarField::bindingFor(const StrandSet& strands) const {
    return isBound(strands) ? binding_.get() : nullptr;
}

// Components 0 to 3 pick a channel, and 4 weighs red, green and blue with the Rec. 709 luminance
// factors: (0.5, 1, 0) gives 0.1063 + 0.7152 = 0.8215. Any other number gives 0. The result then
// passes through ranged.
float ScalarField::channelPick(const std::array<float, 4>& rgba) const {
    float x = 0.0f;
    if (channel_ >= 0 && channel_ < 4)
        x = rgba[channel_];
    else if (channel_ == 4)
        x = 0.2126f * rgba[0] + 0.7152f * rgba[1] + 0.0722f * rgba[2];
    return ranged(x);
}

float ScalarField::sampleMap(const StrandRoot& location) const {
    switch (source_) {
    case MapSource::texture: {
        const ScalpMesh::Uv uv = scalp_->uvAt(location);
        return channelPick(texture_->sample(uv[0], uv[1]));
    }
    case MapSource::colorSet:
        return channelPick(scalp_->colorAt(name_, location));
    case MapSource::attribute:
    case MapSource::guide:
        break;
    case MapSource::expression:
        // mapAtRoot and mapAtStrand evaluate expressions before they would get here; for a map
        // this constant is 0.
        return constant;
    }
    // Reached for attribute and guide maps when no channel supplied the value, so the guides are
    // the last source left.
    if (!guideSampler_) {
        const std::string prefix = "param '" + paramName_ + "': ";
        if (source_ == MapSource::attribute)
            throw GraphError(prefix + "no strands yet, so '" + name_ +
                             "' must be a layer painted on the guides, with the guides connected "
                             "to this node");
        throw GraphError(prefix +
                         "a guide map here needs guides: connect them to this node's guides input");
    }
    // The rest position where the mesh has one, else the current one, as the guides' roots.
    const Vec3f current = scalp_ ? scalp_->positionAt(location) : Vec3f{0, 0, 0};
    return ranged(guideSampler_->valueAt(surface_.positionAt(location, current)));
}

float ScalarField::mapAtRoot(const StrandRoot& root) const {
    if (source_ == MapSource::expression)
        return ranged(expression_->evalRoot(root, scalp_));
    return sampleMap(root);
}

float ScalarField::atMappedRoot(const StrandRoot& location) const {
    if (!mapped)
        return constant;
    // Translates the location through the subdivision plan before calling atRoot; without a plan
    // it passes unchanged.
    const SubdivisionPlan* plan = surface_.plan.get();
    return atRoot(plan ? plan->refinedLocation(location) : location);
}

float ScalarField::mapAtStrand(const StrandSet& strands, uint64_t strand) const {
    switch (source_) {
    case MapSource::expression:
        return ranged(expression_->evalStrand(strands, strand, scalp_, bindingFor(strands)));
    case MapSource::guide:
        if (const std::vector<float>* channel = strandChannelOf(strands))
            return ranged((*channel)[strand]);
        break;
    case MapSource::attribute:
        // Takes the value at the strand's first point, then tries the strand channel, then the
        // guides. The order matters when a name exists as both kinds of channel.
        if (const std::vector<float>* channel = pointChannelOf(strands)) {
            // A strand without points has no first point: it reads the channel's default.
            if (strands.strandPointCount(strand) == 0)
                return ranged(isBound(strands) ? pointChannelDefault_
                                               : strands.pointChannelDefault(name_));
            // With offsets 0, 3, 3, 5 strand 2 reads index 3. Strand 1 has no points and would
            // land on that same value, which belongs to its neighbour, hence the check above.
            return ranged((*channel)[strands.offsets.get()[strand]]);
        }
        if (const std::vector<float>* channel = strandChannelOf(strands))
            return ranged((*channel)[strand]);
        if (!guideSampler_)
            throw GraphError("param '" + paramName_ + "': strands have no attribute '" + name_ +
                             "'");
        break;
    case MapSource::texture:
    case MapSource::colorSet:
        break;
    }
    return sampleMap(strands.roots.get()[strand]);
}

// The caller provides room in out for as many floats as the strand has points; a strand without
// points writes none in the loops here.
void ScalarField::atStrandPoints(const StrandSet& strands, uint64_t strand, float* out) const {
    const uint64_t count = strands.strandPointCount(strand);
    // Fast path for a bound point channel: it reads the cached array directly, which is valid just
    // while the given set matches the bound points.
    if (mapped && !field_ && pointValues_ && matchesBoundPoints(strands)) {
        const float* values = pointValues_ + strandOffset(strands, strand);
        for (uint64_t point = 0; point < count; ++point)
            out[point] = ranged(values[point]);
        return;
    }
    if (mapped && !field_ && source_ == MapSource::expression) {
        const ChannelBinding* binding = bindingFor(strands);
        if (expressionVariesAlongStrands(*expression_, binding)) {
            // Writes raw results into out; the loop after it applies ranged in place.
            expression_->evalStrandPoints(strands, strand, scalp_, binding, out);
            for (uint64_t point = 0; point < count; ++point)
                out[point] = ranged(out[point]);
        } else {
            // The value is the same along the strand, so it is evaluated once and copied to each
            // point.
            std::fill(out, out + count,
                      ranged(expression_->evalStrand(strands, strand, scalp_, binding)));
        }
        return;
    }
    for (uint64_t point = 0; point < count; ++point)
        out[point] = atPoint(strands, strand, point);
}

float ScalarField::mapAtPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    if (source_ == MapSource::expression) {
        const ChannelBinding* binding = bindingFor(strands);
        return ranged(expressionVariesAlongStrands(*expression_, binding)
                          ? expression_->evalPoint(strands, strand, point, scalp_, binding)
                          : expression_->evalStrand(strands, strand, scalp_, binding));
    }
    // An attribute without a point channel has one value per strand, so it drops through to
    // mapAtStrand, as guide, texture and colour set maps do.
    if (source_ == MapSource::attribute)
        if (const std::vector<float>* channel = pointChannelOf(strands))
            return ranged((*channel)[strands.offsets.get()[strand] + point]);
    return mapAtStrand(strands, strand);
}

float ScalarField::maxValue() const {
    if (field_)
        return field_->maxValue() * scale_;
    if (mapped)
        return max_ > min_ ? max_ : min_;
    return constant;
}

bool ScalarField::perPoint() const {
    if (!mapped)
        return false;
    if (field_)
        return field_->perPoint();
    if (source_ == MapSource::expression)
        return boundStrands_ ? binding_->perPoint : expression_->reads().pointVariables;
    // pointChannel_ is filled in by validate, so an attribute map answers false before that call.
    return source_ == MapSource::attribute && pointChannel_ != nullptr;
}

bool ScalarField::readsStrands() const {
    if (!mapped)
        return false;
    if (field_)
        return field_->readsStrands();
    // Looks at shape and point geometry; reading a named channel is reported by readsChannels
    // instead.
    return source_ == MapSource::expression &&
           (expression_->reads().shape || expression_->reads().pointGeometry);
}

bool ScalarField::readsChannels() const {
    if (!mapped)
        return false;
    if (field_) {
        const ScalarField* behind = field_->scalarField();
        // A field with no ScalarField behind it cannot be asked, so it is assumed to read
        // channels.
        return behind ? behind->readsChannels() : true;
    }
    switch (source_) {
    case MapSource::texture:
    case MapSource::colorSet:
        return false;
    case MapSource::expression:
        return !expression_->channelNames().empty();
    case MapSource::attribute:
    case MapSource::guide:
        break;
    }
    // Attribute and guide maps answer true even when the guide sampler ends up supplying the
    // value.
    return true;
}

bool ScalarField::isStrandLocal() const {
    if (field_)
        return field_->isStrandLocal();
    // Without a field, an expression that reports readsLongest is the one case that is not
    // strand-local.
    return !readsLongest();
}

bool ScalarField::readsLongest() const {
    return mapped && !field_ && source_ == MapSource::expression && expression_->readsLongest();
}

} // namespace velloran
