/*
 * Reads strands from the curves objects of an Alembic archive. AlembicCurvesReader keeps the
 * archive open: its read walks the objects in scope, takes the sample nearest to the time from
 * each, blends positions where two samples share a topology, applies the transforms above the
 * object and appends the result to one StrandSet. readCurveSamples takes another path: it finds a
 * single curves object and returns its stored samples one by one, with neither blending nor
 * transforms. Both paths run checkCurvesSample before they index positions by the counts, and both
 * get their widths through readCurveWidths.
 */
#include "exchange/AlembicCurvesReader.h"

#include "exchange/AlembicError.h"
#include "exchange/SampleBracket.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/GeomParam.h"
#include "exchange/alembic/M44d.h"
#include "exchange/alembic/SampleSelector.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/checkCurvesSample.h"
#include "exchange/detail/alembicReading.h"
#include "exchange/spreadCurveWidths.h"
#include "strands/hash.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran {

using detail::readingArchive;

// What an open reader keeps between calls. It is built once and held as const, so read and
// timeRange share it without changing it.
struct AlembicCurvesReader::State {
    std::string path;
    std::string objectName;
    abc::Archive archive;
};

namespace {

// Fallback ids depend only on the object's full name and the curve's index.
uint64_t hashName(std::string_view name) {
    // Starts from the length, then takes the bytes in order. The cast through unsigned char gives
    // bytes above 127 the same value whether or not the platform's char is signed; without it the
    // ids could differ between platforms.
    uint64_t h = hashMix(name.size());
    for (const char c : name)
        h = hashCombine(h, static_cast<uint64_t>(static_cast<unsigned char>(c)));
    return h;
}

// Carried through one walk, in which each curves object visited appends to strands. The selector
// picks the nearest sample for counts, widths, ids and attributes, while the blend needs the time
// itself. The path is a reference and must outlive the context.
struct ReadContext {
    abc::SampleSelector selector;
    double time = 0.0;
    StrandSet strands;
    const std::string& path;
    std::vector<std::string>* warnings = nullptr;
};

// The two samples to blend positions between, when the time lies strictly between samples
// of the same topology.
struct PositionBlend {
    // Both pointers are set together, and null means no blend. One points at otherRead in this
    // same object and the other at the caller's nearest sample, so a prepared blend must not be
    // copied or moved, and the sample must outlive it.
    const std::vector<Vec3f>* floor = nullptr;
    const std::vector<Vec3f>* ceil = nullptr;
    float alpha = 0.0f;
    // The one of the two that is not the nearest sample.
    std::vector<Vec3f> otherRead;

    bool active() const { return floor != nullptr; }
    Vec3f at(uint64_t k) const {
        // With alpha 0.75, x values of 2 and 6 give 0.25 * 2 + 0.75 * 6 = 5.
        const auto mix = [a = alpha](float p0, float p1) { return (1.0f - a) * p0 + a * p1; };
        const Vec3f& f = (*floor)[k];
        const Vec3f& c = (*ceil)[k];
        return {mix(f.x, c.x), mix(f.y, c.y), mix(f.z, c.z)};
    }
};

// Fills out when there is something to blend and otherwise leaves it inactive, so that the nearest
// sample's positions are used. With samples at times 1 and 2 and a time of 1.75, the bracket is 0
// and 1, alpha is 0.75 and the nearest sample is 1, so sample 0 is the one read here.
void prepareBlend(const abc::CurvesReader& curves, double time,
                  const abc::CurvesReader::Sample& nearest, std::size_t nearestIndex,
                  const std::string& label, PositionBlend& out) {
    const SampleBracket bracket = bracketSamples(curves.timeSampling(), curves.sampleCount(), time);
    if (bracket.index0 == bracket.index1 || bracket.alpha <= 0.0)
        return;
    // The nearest sample is one of the two, read already.
    const auto nearest64 = static_cast<int64_t>(nearestIndex);
    const bool nearestIsFloor = bracket.index0 == nearest64;
    if (!nearestIsFloor && bracket.index1 != nearest64)
        return;
    // Read into out, not into a local, so that the positions live as long as the pointer to them.
    curves.positions().read(
        abc::SampleSelector::atIndex(nearestIsFloor ? bracket.index1 : bracket.index0),
        out.otherRead);
    const std::vector<Vec3f>& floor = nearestIsFloor ? nearest.positions : out.otherRead;
    const std::vector<Vec3f>& ceil = nearestIsFloor ? out.otherRead : nearest.positions;
    const std::vector<int32_t> floorCounts =
        curves.vertexCounts().read<int32_t>(abc::SampleSelector::atIndex(bracket.index0));
    const std::vector<int32_t> ceilCounts =
        curves.vertexCounts().read<int32_t>(abc::SampleSelector::atIndex(bracket.index1));
    // Equal totals are not enough: counts of 2, 4 and of 3, 3 both use 6 points, but a blend would
    // mix points of different curves.
    if (ceil.size() != floor.size() || ceilCounts != floorCounts)
        return;
    // at() does not check its index, so the counts are checked against the positions before the
    // pointers are set. One check does for both samples, since their counts and sizes are equal.
    checkCurvesSample(floor, floorCounts, label);
    out.floor = &floor;
    out.ceil = &ceil;
    out.alpha = static_cast<float>(bracket.alpha);
}

// The vertex-scope float attributes whose values match the positions, in property order.
std::vector<std::pair<std::string, std::vector<float>>>
pointAttributes(const abc::CompoundProperty& params, const abc::SampleSelector& selector,
                std::size_t positionCount) {
    std::vector<std::pair<std::string, std::vector<float>>> kept;
    // Properties of another type, scope or length are passed over without a warning. The length is
    // compared with all positions of the sample, which may be more than the curves use;
    // readCurvesObject later takes the used part.
    for (std::size_t i = 0; i < params.propertyCount(); ++i) {
        const abc::PropertyHeader& header = params.propertyHeader(i);
        if (!abc::GeomParam::matches(header, abc::ParamType::Float))
            continue;
        const abc::GeomParam param(params, header.name);
        if (!param.valid() || param.scope() != abc::GeometryScope::Vertex)
            continue;
        std::vector<float> values = param.readExpanded<float>(selector);
        if (values.size() == positionCount)
            kept.emplace_back(header.name, std::move(values));
    }
    return kept;
}

// The widths spread to one per point; widths that fit no scope read as width 1, with a warning
// instead of an error, so the archive's other objects still read.
void readCurveWidths(const abc::CurvesReader& curves, const abc::SampleSelector& at,
                     const abc::CurvesReader::Sample& sample, uint64_t curveCount,
                     uint64_t vertexCount, const std::string& label, const std::string& path,
                     std::vector<float>& widths, std::vector<std::string>* warnings) {
    // The vector then stays empty, which callers take to mean that there are no stored widths.
    if (!curves.widths().valid())
        return;
    curves.widths().readExpanded<float>(at, widths);
    // The span covers the checked curves alone. Type, wrap and basis are passed because the number
    // of widths a curve has in some scopes depends on them.
    const CurveWidthLayout layout{std::span<const int32_t>(sample.vertexCounts.data(), curveCount),
                                  vertexCount,
                                  sample.positions.size(),
                                  sample.type,
                                  sample.wrap,
                                  sample.basis};
    // The caller may pass null for the warnings, and a mismatch is then not reported.
    if (!spreadCurveWidths(widths, curves.widths().scope(), layout) && warnings != nullptr)
        warnings->push_back("widths of " + label + " in '" + path +
                            "' do not match the curves: read with width 1");
}

// One curves object's strands as read: the first curveCount counts, using vertexCount
// positions.
struct CurvesBlock {
    // The block borrows what it refers to, and appendCurves may take the widths out of it, so it
    // serves for a single append.
    const std::vector<int32_t>& counts;
    uint64_t curveCount;
    uint64_t vertexCount;
    // The nearest sample's positions, unless the blend is active.
    const std::vector<Vec3f>& positions;
    const PositionBlend& blend;
    const abc::M44d& matrix;
    // Per point, or null for width 1.
    std::vector<float>* widths;
    // Stored ids of the first curves; the others are hashed from the name hash and the index.
    const std::vector<uint64_t>& ids;
    uint64_t nameHash;
};

// Appends the strands one array at a time, as StrandSet::addStrand would strand by strand:
// roots on no triangle, and the channels' defaults for the new strands and points. An empty
// set takes its points from the strand arrays' pool and the widths over without a copy: at a
// few hundred thousand points, memory touched for the first time costs more in page faults than
// the read itself.
void appendCurves(StrandSet& strands, const CurvesBlock& block) {
    // The caches describe the arrays as they were, so they are dropped before the arrays change.
    strands.invalidateCaches();
    std::vector<uint64_t>& ids = strands.ids.mutate(strands.arrayMutex);
    std::vector<uint64_t>& offsets = strands.offsets.mutate(strands.arrayMutex);
    std::vector<Vec3f>& points = strands.points.mutate(strands.arrayMutex);
    std::vector<float>& widths = strands.widths.mutate(strands.arrayMutex);
    std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
    const auto used = static_cast<std::ptrdiff_t>(block.vertexCount);
    // Tested once for the whole block, to spare each point a multiplication by the identity.
    const bool transformed = !block.matrix.isIdentity();
    ids.reserve(ids.size() + block.curveCount);
    offsets.reserve(offsets.size() + block.curveCount);
    // Taken before the points grow, because offsets are ends within the whole set: with 10 points
    // present and counts of 4 and 3, the new offsets are 14 and 17.
    uint64_t end = points.size();
    for (uint64_t i = 0; i < block.curveCount; ++i) {
        // With two stored ids and three curves, the third gets its id from the name hash and index
        // 2. The index counts within the object, so a fallback id does not depend on the objects
        // read before.
        ids.push_back(i < block.ids.size() ? block.ids[i] : hashCombine(block.nameHash, i));
        end += static_cast<uint64_t>(block.counts[i]);
        offsets.push_back(end);
    }
    roots.resize(roots.size() + block.curveCount, StrandRoot{});
    // The blend is made in the object's own space and the matrix applied to its result, so each
    // point is transformed once.
    const auto pointAt = [&](uint64_t k) {
        const Vec3f p = block.blend.active() ? block.blend.at(k) : block.positions[k];
        return transformed ? abc::transformPoint(block.matrix, p) : p;
    };
    if (points.empty()) {
        Vec3f* out = strands.points.allocate(block.vertexCount);
        for (uint64_t k = 0; k < block.vertexCount; ++k)
            out[k] = pointAt(k);
    } else {
        points.reserve(points.size() + block.vertexCount);
        for (uint64_t k = 0; k < block.vertexCount; ++k)
            points.push_back(pointAt(k));
    }
    if (block.widths == nullptr) {
        widths.resize(widths.size() + block.vertexCount, 1.0f);
    } else if (widths.empty()) {
        // Takes over the buffer and leaves the block's vector empty. The buffer may hold more
        // widths than the curves use, hence the cut to vertexCount.
        widths.swap(*block.widths);
        widths.resize(block.vertexCount);
    } else {
        widths.insert(widths.end(), block.widths->begin(), block.widths->begin() + used);
    }
    // Channels that came from earlier objects must stay as long as the strands and points, even if
    // this object has no values for them. Where it has some, readCurvesObject writes them over the
    // defaults afterwards.
    for (auto& entry : strands.strandChannels) {
        std::vector<float>& values = entry.second.values.mutate(strands.arrayMutex);
        values.resize(values.size() + block.curveCount, entry.second.defaultValue);
    }
    for (auto& entry : strands.pointChannels) {
        std::vector<float>& values = entry.second.values.mutate(strands.arrayMutex);
        values.resize(values.size() + block.vertexCount, entry.second.defaultValue);
    }
}

// The layer refuses curves without "P" or "nVertices" in its own words; the sample check's
// message names the object instead.
abc::CurvesReader openCurves(const abc::Object& object, const std::string& label) {
    // An invalid .geom passes through to CurvesReader; the check covers a .geom that lacks one of
    // the two properties.
    const abc::CompoundProperty geom = object.properties().compound(".geom");
    if (geom.valid() && (geom.findPropertyHeader("P") == nullptr ||
                         geom.findPropertyHeader("nVertices") == nullptr))
        throw AlembicError(label + ": a curves sample has no positions or vertex counts");
    return abc::CurvesReader(object);
}

// Reads all that the object stores before it touches the set, so an error thrown by those reads
// leaves no partly appended object behind.
void readCurvesObject(const abc::Object& object, const abc::M44d& matrix, ReadContext& context) {
    const std::string label = object.fullName();
    const abc::CurvesReader curves = openCurves(object, label);
    const abc::CurvesReader::Sample sample = curves.read(context.selector);
    const auto [curveCount, vertexCount] =
        checkCurvesSample(sample.positions, sample.vertexCounts, label);
    // The same selector that chose the sample, resolved to its index, so that prepareBlend can
    // tell which end of the bracket has been read.
    const std::size_t nearestIndex =
        context.selector.resolve(curves.timeSampling(), curves.sampleCount());
    PositionBlend blend;
    prepareBlend(curves, context.time, sample, nearestIndex, label, blend);

    std::vector<float> widths;
    readCurveWidths(curves, context.selector, sample, curveCount, vertexCount, label, context.path,
                    widths, context.warnings);

    std::vector<uint64_t> ids;
    std::vector<std::pair<std::string, std::vector<float>>> attributes;
    const abc::CompoundProperty& params = curves.arbGeomParams();
    if (params.valid()) {
        // The number of ids is not compared with the curves here, since appendCurves hashes an id
        // for each curve beyond the stored ones.
        if (params.findPropertyHeader("strandId") != nullptr)
            ids = abc::GeomParam(params, "strandId").readExpanded<uint64_t>(context.selector);
        attributes = pointAttributes(params, context.selector, sample.positions.size());
    }

    StrandSet& strands = context.strands;
    // Noted before the append, as this is where the object's points will start.
    const uint64_t first = strands.pointCount();
    appendCurves(strands, {sample.vertexCounts, curveCount, vertexCount, sample.positions, blend,
                           matrix, widths.empty() ? nullptr : &widths, ids, hashName(label)});
    for (auto& [name, values] : attributes) {
        // Looked up after the append, when a channel that already exists has room for the new
        // points.
        std::vector<float>* channel = strands.mutablePointChannel(name);
        if (channel == nullptr && first == 0) {
            // The set holds this object's points alone: the values become the channel.
            values.resize(vertexCount);
            strands.pointChannels[name].values.mutate(strands.arrayMutex).swap(values);
            continue;
        }
        // The channel is new to a set with earlier points, and those get 0. With 100 earlier
        // points and 50 new ones, the values go to 100 to 149.
        if (channel == nullptr)
            channel = &strands.addPointChannel(name, 0.0f);
        std::copy_n(values.begin(), vertexCount,
                    channel->begin() + static_cast<std::ptrdiff_t>(first));
    }
}

// Visits the objects depth first, children in index order, with the transform above each
// object and whether it is in scope: below an object of the name, or everywhere without a
// name. An explicit stack, so deep archives do not exhaust the thread's stack.
void walkCurvesInScope(const abc::Archive& archive, const std::string& objectName,
                       const abc::SampleSelector* transformsAt,
                       const std::function<void(const abc::Object&, const abc::M44d&)>& visit) {
    // parentMatrix is the transform above the object, without its own, and inScope tells whether
    // an object above it matched.
    struct Pending {
        abc::Object object;
        abc::M44d parentMatrix;
        bool inScope = false;
    };
    std::vector<Pending> pending{{archive.top(), abc::M44d{}, objectName.empty()}};
    while (!pending.empty()) {
        // Moved out before the pop, because the pushes below may reallocate the vector.
        Pending current = std::move(pending.back());
        pending.pop_back();
        abc::M44d matrix = current.parentMatrix;
        const abc::MetaData& header = current.object.metadata();
        // With a null selector no transform is read and the matrix stays as it started, which is
        // enough for timeRange.
        if (transformsAt != nullptr && abc::XformReader::matches(header)) {
            const abc::XformReader xform(current.object);
            const abc::M44d local = xform.sample(*transformsAt).matrix();
            const bool inherits = xform.sample(abc::SampleSelector::atIndex(0)).inherits;
            // An object that does not inherit starts afresh from its own matrix, so the transforms
            // above it no longer reach its children.
            matrix = inherits ? local * current.parentMatrix : local;
        }
        // Scope is handed down, so one match covers the whole subtree, and a curves object that
        // bears the name itself counts too.
        const bool inScope = current.inScope || current.object.name() == objectName;
        if (inScope && abc::CurvesReader::matches(header))
            visit(current.object, matrix);
        // Pushed in reverse so that child 0 is popped first. This order decides the order of the
        // strands in the set, so a change here would reorder them.
        for (std::size_t i = current.object.childCount(); i-- > 0;)
            pending.push_back({current.object.child(i), matrix, inScope});
    }
}

// The first curves object below `parent` of that name (any name when empty): each child is
// tested, then its subtree, before the next child.
abc::Object findCurvesObject(const abc::Object& parent, const std::string& name) {
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const abc::Object child = parent.child(i);
        if (abc::CurvesReader::matches(child.metadata()) && (name.empty() || child.name() == name))
            return child;
        if (abc::Object found = findCurvesObject(child, name); found.valid())
            return found;
    }
    return {};
}

// Builds stored sample m as a StrandSet of its own, with the positions in the object's space. ids
// is null when the archive has no strandId; if it has fewer ids than curves, the rest fall back to
// the index.
CurveSample readStoredSample(const abc::CurvesReader& curves, std::size_t m,
                             const std::vector<uint64_t>* ids, const std::string& path,
                             std::vector<std::string>* warnings) {
    const abc::SampleSelector at = abc::SampleSelector::atIndex(static_cast<int64_t>(m));
    const abc::CurvesReader::Sample sample = curves.read(at);
    const std::string label = curves.object().fullName() + " sample " + std::to_string(m);
    const auto [curveCount, vertexCount] =
        checkCurvesSample(sample.positions, sample.vertexCounts, label);
    CurveSample out;
    // The time comes from the sampling of the positions, which may differ from that of other
    // properties.
    out.time = curves.positions().timeSampling().sampleTime(m);
    std::vector<float> widths;
    readCurveWidths(curves, at, sample, curveCount, vertexCount, label, path, widths, warnings);
    // The uvs are handed on in the archive's order and are not spread over the points, so their
    // number need not be one per point.
    if (curves.uvs().valid())
        for (const abc::V2f& uv : curves.uvs().readExpanded<abc::V2f>(at))
            out.uvs.push_back({uv.x, uv.y});
    out.strands.reserve(curveCount, vertexCount);
    // Both buffers are reused from curve to curve, to save allocations.
    std::vector<Vec3f> points;
    std::vector<float> pointWidths;
    uint64_t offset = 0;
    for (uint64_t i = 0; i < curveCount; ++i) {
        const auto count = static_cast<uint64_t>(sample.vertexCounts[i]);
        const auto begin = static_cast<std::ptrdiff_t>(offset);
        const auto end = static_cast<std::ptrdiff_t>(offset + count);
        points.assign(sample.positions.begin() + begin, sample.positions.begin() + end);
        // Cleared for each curve, so addStrand gets an empty vector when there are no stored
        // widths.
        pointWidths.clear();
        if (!widths.empty())
            pointWidths.assign(widths.begin() + begin, widths.begin() + end);
        // The fallback is the plain index and not a hash as in read, since a single object needs
        // no name to tell its curves apart.
        const uint64_t id = ids != nullptr && i < ids->size() ? (*ids)[i] : i;
        out.strands.addStrand(id, points, pointWidths, StrandRoot{});
        offset += count;
    }
    return out;
}

} // namespace

// The archive is opened inside readingArchive, as the later reads are, so that a failure to open
// is handled in the same way.
AlembicCurvesReader::AlembicCurvesReader(const std::string& path, const std::string& objectName)
    : state_(readingArchive(path, [&] {
          return std::make_unique<const State>(State{path, objectName, abc::Archive(path)});
      })) {}

// Defined here because State is a complete type at this point, which a smart pointer may need in
// order to destroy it.
AlembicCurvesReader::~AlembicCurvesReader() = default;

// A name that matches no object gives an empty set and no error, unlike readCurveSamples, which
// throws.
StrandSet AlembicCurvesReader::read(double time, std::vector<std::string>* warnings) const {
    return readingArchive(state_->path, [&] {
        ReadContext context{abc::SampleSelector::atTime(time, abc::TimeRule::Near),
                            time,
                            {},
                            state_->path,
                            warnings};
        walkCurvesInScope(state_->archive, state_->objectName, &context.selector,
                          [&](const abc::Object& object, const abc::M44d& matrix) {
                              readCurvesObject(object, matrix, context);
                          });
        // A member of a local is not moved by a plain return, so without the move the whole set
        // would be copied.
        return std::move(context.strands);
    });
}

// Joins the ranges of the curves in scope: samples at 1 to 2 and at 0.5 to 1.5 give 0.5 to 2.
// Curves with fewer than two samples do not change over time and are skipped. If none remain the
// result is false and start and end keep their values; either pointer may be null.
bool AlembicCurvesReader::timeRange(double* start, double* end) const {
    return readingArchive(state_->path, [&] {
        bool found = false;
        double first = 0.0;
        double last = 0.0;
        walkCurvesInScope(state_->archive, state_->objectName, nullptr,
                          [&](const abc::Object& object, const abc::M44d&) {
                              const abc::CurvesReader curves(object);
                              const std::size_t n = curves.sampleCount();
                              if (n < 2)
                                  return;
                              const double t0 = curves.timeSampling().sampleTime(0);
                              const double t1 = curves.timeSampling().sampleTime(n - 1);
                              first = found ? std::min(first, t0) : t0;
                              last = found ? std::max(last, t1) : t1;
                              found = true;
                          });
        if (found) {
            if (start != nullptr)
                *start = first;
            if (end != nullptr)
                *end = last;
        }
        return found;
    });
}

// Opens the archive for this one read. To read several times, keep an AlembicCurvesReader, which
// opens it once.
StrandSet readCurvesFile(const std::string& path, double time, const std::string& objectName,
                         std::vector<std::string>* warnings) {
    const AlembicCurvesReader reader(path, objectName);
    return reader.read(time, warnings);
}

std::vector<CurveSample> readCurveSamples(const std::string& path, const std::string& objectName,
                                          std::vector<std::string>* warnings) {
    return readingArchive(path, [&] {
        const abc::Archive archive(path);
        // The search is for the given name with Shape appended, so hair finds a curves object
        // named hairShape. An empty name takes the first curves object in the archive.
        const std::string searchName = objectName.empty() ? std::string() : objectName + "Shape";
        const abc::Object object = findCurvesObject(archive.top(), searchName);
        if (!object.valid())
            throw AlembicError(searchName.empty() ? "no curves"
                                                  : "no curves named '" + searchName + "'");
        // Missing positions or counts fail the first sample.
        const abc::CurvesReader curves = openCurves(object, object.fullName() + " sample 0");
        // Stays invalid when there is no strandId, which is how the loop below knows to pass null.
        abc::GeomParam ids;
        const abc::CompoundProperty& params = curves.arbGeomParams();
        if (params.valid() && params.findPropertyHeader("strandId") != nullptr)
            ids = abc::GeomParam(params, "strandId");
        std::vector<CurveSample> samples;
        for (std::size_t m = 0; m < curves.sampleCount(); ++m) {
            // Read anew for each sample, because the stored ids may change from one to the next.
            std::vector<uint64_t> stored;
            if (ids.valid())
                stored = ids.readExpanded<uint64_t>(
                    abc::SampleSelector::atIndex(static_cast<int64_t>(m)));
            samples.push_back(
                readStoredSample(curves, m, ids.valid() ? &stored : nullptr, path, warnings));
        }
        return samples;
    });
}

} // namespace velloran
