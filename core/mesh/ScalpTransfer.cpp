/*
 * Carries places, points and directions between an old and a new scalp mesh. transfer() does the
 * fitting for the chosen method and commits it, after which map() goes old to new and locate()
 * goes back. The queries switch on method_, the method in force, which can differ from
 * options_.method after a failed warp. Closest and bounds work from fit_, the marker methods from
 * the similarity or the warps, and uv from the two grids.
 */
#include "mesh/ScalpTransfer.h"

#include "mesh/ScalpMesh.h"
#include "mesh/Similarity.h"
#include "mesh/SplineWarp.h"
#include "mesh/UvGrid.h"
#include "mesh/noDistanceLimit.h"
#include "mesh/polarRotation.h"
#include "strands/StrandFrames.h"

#include <atomic>
#include <limits>
#include <stdexcept>

namespace velloran {

struct ScalpTransfer::Prepared {
    Similarity similarity; // old to new
    Similarity inverseSimilarity;
    SplineWarp forwardWarp; // old to new
    SplineWarp backwardWarp;
    // Immutable, so copies of a transfer share them.
    std::shared_ptr<const UvGrid> newUvGrid;
    std::shared_ptr<const UvGrid> oldUvGrid;
    // The one thing the const queries change.
    mutable std::atomic<uint64_t> unmatchedUv{0};

    // Needed because the copy constructor below suppresses the implicit one. That one is written
    // by hand since std::atomic cannot be copied, so a new field has to be added there too.
    Prepared() = default;
    // Everything but the count, which starts at 0.
    Prepared(const Prepared& other)
        : similarity(other.similarity), inverseSimilarity(other.inverseSimilarity),
          forwardWarp(other.forwardWarp), backwardWarp(other.backwardWarp),
          newUvGrid(other.newUvGrid), oldUvGrid(other.oldUvGrid) {}
};

namespace {

bool isOn(const StrandRoot& location, const ScalpMesh& scalp) {
    return location.face >= 0 && static_cast<std::size_t>(location.face) < scalp.triangles().size();
}

SurfacePoint surfaceAt(const ScalpMesh& scalp, const StrandRoot& location) {
    return {location, scalp.positionAt(location), scalp.normalAt(location)};
}

} // namespace

Mat3f transportMatrix(const Vec3f& a, const Vec3f& b) {
    return Mat3f::fromColumns(transportDirection({1.0f, 0.0f, 0.0f}, a, b),
                              transportDirection({0.0f, 1.0f, 0.0f}, a, b),
                              transportDirection({0.0f, 0.0f, 1.0f}, a, b));
}

// Members are initialised in declaration order, options_ before method_, so method_ reads the
// options after they have been moved in. prepared_ must exist before transfer() runs, because
// transfer() writes into it.
ScalpTransfer::ScalpTransfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                             TransferOptions options, std::vector<std::string>* warnings)
    : oldScalp_(&oldScalp), newScalp_(&newScalp), options_(std::move(options)),
      method_(options_.method), prepared_(std::make_unique<Prepared>()) {
    transfer(warnings);
}

// The comparison is exact: scale 1 with equal from and to gives closest, while scale 1 with from
// (0,0,0) and to (0,0,2) gives bounds.
ScalpTransfer::ScalpTransfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                             const BoundsFit& fit)
    : oldScalp_(&oldScalp), newScalp_(&newScalp),
      method_(fit.scale == 1.0f && fit.from == fit.to ? TransferMethod::closest
                                                      : TransferMethod::bounds),
      fit_(fit), prepared_(std::make_unique<Prepared>()) {
    options_.method = method_;
}

ScalpTransfer::ScalpTransfer(const ScalpTransfer& other)
    : oldScalp_(other.oldScalp_), newScalp_(other.newScalp_), options_(other.options_),
      method_(other.method_), fit_(other.fit_),
      prepared_(std::make_unique<Prepared>(*other.prepared_)) {}

ScalpTransfer& ScalpTransfer::operator=(const ScalpTransfer& other) {
    if (this != &other) {
        // Allocated before any member changes, so running out of memory here leaves this object
        // untouched. The new Prepared counts from 0, so assignment also drops this object's own
        // unmatched count.
        auto prepared = std::make_unique<Prepared>(*other.prepared_);
        oldScalp_ = other.oldScalp_;
        newScalp_ = other.newScalp_;
        options_ = other.options_;
        method_ = other.method_;
        fit_ = other.fit_;
        prepared_ = std::move(prepared);
    }
    return *this;
}

ScalpTransfer::~ScalpTransfer() = default;

// Writes members that the queries read without a lock, so it must not run at the same time as one.
void ScalpTransfer::transfer(std::vector<std::string>* warnings) {
    const ScalpMesh& oldScalp = *oldScalp_;
    const ScalpMesh& newScalp = *newScalp_;
    if (oldScalp.triangles().empty())
        throw std::invalid_argument("transfer: the old scalp has no faces");
    if (newScalp.triangles().empty())
        throw std::invalid_argument("transfer: the new scalp has no faces");

    // Prepared aside and committed at the end, so a failure leaves the transfer as it was.
    TransferMethod method = options_.method;
    BoundsFit fit;
    Prepared prepared;
    std::string warning;
    switch (method) {
    case TransferMethod::bounds:
        fit = boundsFit(oldScalp, newScalp);
        break;
    case TransferMethod::uv:
        if (oldScalp.cornerUvs().empty())
            throw std::invalid_argument("transfer by UVs: the old scalp has no UVs");
        if (newScalp.cornerUvs().empty())
            throw std::invalid_argument("transfer by UVs: the new scalp has no UVs");
        prepared.newUvGrid = std::make_shared<const UvGrid>(newScalp);
        prepared.oldUvGrid = std::make_shared<const UvGrid>(oldScalp);
        break;
    case TransferMethod::markersAlign:
    case TransferMethod::markersWarp: {
        std::vector<Vec3f> oldPoints, newPoints;
        oldPoints.reserve(options_.markers.size());
        newPoints.reserve(options_.markers.size());
        for (const MarkerPair& pair : options_.markers) {
            oldPoints.push_back(markerSidePoint(pair.oldSide, oldScalp));
            newPoints.push_back(markerSidePoint(pair.newSide, newScalp));
        }
        if (oldPoints.size() < 3)
            throw std::invalid_argument(
                "transfer by markers needs at least 3 marker pairs (" +
                std::to_string(oldPoints.size()) +
                " given): add pairs, a point on the old scalp and the same point on the new one");
        checkMarkers(oldPoints, "old");
        checkMarkers(newPoints, "new");
        // Fitted for markersWarp as well: map() uses its rotation and scale where the warp's
        // Jacobian gives none, and it takes over entirely if the warp cannot be fitted.
        prepared.similarity = fitSimilarity(oldPoints, newPoints);
        prepared.inverseSimilarity = prepared.similarity.inverse();
        if (method == TransferMethod::markersWarp) {
            try {
                prepared.forwardWarp = SplineWarp(oldPoints, newPoints, 1e-4);
                // A separate fit with the sides swapped, not an exact inverse, so mapping a point
                // there and back need not return exactly the same point.
                prepared.backwardWarp = SplineWarp(newPoints, oldPoints, 1e-4);
            } catch (const std::invalid_argument& e) {
                // Only the local method changes; options_ keeps markersWarp, so the next
                // transfer() or retarget() tries the warp again. Both warps are cleared because
                // the forward one may have succeeded before the backward one threw.
                method = TransferMethod::markersAlign;
                prepared.forwardWarp = SplineWarp();
                prepared.backwardWarp = SplineWarp();
                warning = std::string("the warp needs 4 or more marker pairs spread off one "
                                      "plane (") +
                          e.what() + "): aligned by the markers instead";
            }
        }
        break;
    }
    default: // closest: the identity fit
        break;
    }

    // push_back can throw, so it comes before the first write to a member.
    if (warnings && !warning.empty())
        warnings->push_back(std::move(warning));
    method_ = method;
    fit_ = fit;
    // Assigned field by field instead of replacing prepared_, which keeps the unmatched count.
    // Results of a previous method are overwritten with defaults, and a new field in Prepared
    // needs its own line here.
    prepared_->similarity = prepared.similarity;
    prepared_->inverseSimilarity = prepared.inverseSimilarity;
    prepared_->forwardWarp = std::move(prepared.forwardWarp);
    prepared_->backwardWarp = std::move(prepared.backwardWarp);
    prepared_->newUvGrid = std::move(prepared.newUvGrid);
    prepared_->oldUvGrid = std::move(prepared.oldUvGrid);
}

// Closest, bounds and an unmatched uv location return early with just the tilt between the two
// normals. The other cases set a turn R and a scale s of their own and share the ending, which
// tilts R onto the new surface.
TransferredPoint ScalpTransfer::map(const StrandRoot& location) const {
    TransferredPoint result;
    const ScalpMesh& oldScalp = *oldScalp_;
    const ScalpMesh& newScalp = *newScalp_;
    if (!isOn(location, oldScalp))
        return result;
    const Prepared& prepared = *prepared_;
    const Vec3f P = oldScalp.positionAt(location);
    const Vec3f N0 = normalized(oldScalp.normalAt(location));

    // The method's own turn and scale; tilted onto the new surface at the end.
    Mat3f R;
    float s = 1.0f;
    switch (method_) {
    case TransferMethod::markersAlign:
        result.target = prepared.similarity.apply(P);
        R = prepared.similarity.rotation;
        s = prepared.similarity.scale;
        result.surface = newScalp.closestPoint(result.target, kNoDistanceLimit);
        break;
    case TransferMethod::markersWarp:
        result.target = prepared.forwardWarp.apply(P);
        // A warp turns and stretches differently from place to place, so rotation and scale come
        // from its Jacobian at P. If that yields no rotation, both are taken from the overall
        // similarity, so they stay a matching pair.
        if (!polarRotation(prepared.forwardWarp.jacobian(P), R, s)) {
            R = prepared.similarity.rotation;
            s = prepared.similarity.scale;
        }
        result.surface = newScalp.closestPoint(result.target, kNoDistanceLimit);
        break;
    case TransferMethod::uv: {
        const ScalpMesh::Uv uv = oldScalp.uvAt(location);
        const StrandRoot newLocation =
            prepared.newUvGrid ? prepared.newUvGrid->find(uv[0], uv[1]) : StrandRoot{};
        Mat3f F0, F1;
        float size0 = 0.0f, size1 = 0.0f;
        // The fallback is also taken, and counted, when the UV was found but either side has no UV
        // frame. Its scale stays at the default 1.
        if (newLocation.face < 0 || !uvFrameAt(oldScalp, location, F0, size0) ||
            !uvFrameAt(newScalp, newLocation, F1, size1)) {
            prepared.unmatchedUv.fetch_add(1, std::memory_order_seq_cst);
            result.target = P;
            result.surface = newScalp.closestPoint(P, kNoDistanceLimit);
            result.rotation = transportMatrix(N0, normalized(result.surface.normal));
            return result;
        }
        result.surface = surfaceAt(newScalp, newLocation);
        result.target = result.surface.position;
        // Read from right to left: transpose(F0) expresses a vector in the old frame and F1
        // rebuilds it in the new one. The transpose serves as the inverse, which holds only for
        // orthonormal frames.
        R = F1 * transpose(F0);
        // Sizes 2 and 3 give a scale of 1.5; an old size of zero gives 1 instead of a division by
        // zero.
        s = size0 > 0.0f ? size1 / size0 : 1.0f;
        break;
    }
    default: // closest and bounds
        result.target = fit_.apply(P);
        result.surface = newScalp.closestPoint(result.target, kNoDistanceLimit);
        result.rotation = transportMatrix(N0, normalized(result.surface.normal));
        result.scale = fit_.scale;
        return result;
    }
    // R alone need not bring the old normal onto the new one, so the remaining tilt is applied
    // after it. With N0 (0,0,1) and R a quarter turn about x, the turned normal is (0,-1,0); if
    // the new normal is the same, the tilt is the identity.
    const Vec3f turnedNormal = normalized(R * N0);
    result.rotation = transportMatrix(turnedNormal, normalized(result.surface.normal)) * R;
    result.scale = s;
    return result;
}

TransferredPoint ScalpTransfer::mapPoint(const Vec3f& p) const {
    return map(oldScalp_->closestPoint(p, kNoDistanceLimit).location);
}

SurfacePoint ScalpTransfer::locate(const Vec3f& point, const StrandRoot& location) const {
    const ScalpMesh& oldScalp = *oldScalp_;
    if (method_ != TransferMethod::uv)
        return oldScalp.closestPoint(unmapPosition(point), kNoDistanceLimit);
    const ScalpMesh& newScalp = *newScalp_;
    const StrandRoot onNew = isOn(location, newScalp)
                                 ? location
                                 : newScalp.closestPoint(point, kNoDistanceLimit).location;
    const Prepared& prepared = *prepared_;
    const ScalpMesh::Uv uv = newScalp.uvAt(onNew);
    const StrandRoot oldLocation =
        prepared.oldUvGrid ? prepared.oldUvGrid->find(uv[0], uv[1]) : StrandRoot{};
    // Shares its counter with map(). The search uses the point as it stands, since uv has no
    // free-space map to undo.
    if (oldLocation.face < 0) {
        prepared.unmatchedUv.fetch_add(1, std::memory_order_seq_cst);
        return oldScalp.closestPoint(point, kNoDistanceLimit);
    }
    return surfaceAt(oldScalp, oldLocation);
}

Vec3f ScalpTransfer::mapPosition(const Vec3f& p) const {
    switch (method_) {
    case TransferMethod::markersAlign:
        return prepared_->similarity.apply(p);
    case TransferMethod::markersWarp:
        return prepared_->forwardWarp.apply(p);
    case TransferMethod::uv:
        return p;
    default:
        return fit_.apply(p);
    }
}

Vec3f ScalpTransfer::unmapPosition(const Vec3f& p) const {
    switch (method_) {
    case TransferMethod::markersAlign:
        return prepared_->inverseSimilarity.apply(p);
    case TransferMethod::markersWarp:
        return prepared_->backwardWarp.apply(p);
    case TransferMethod::uv:
        return p;
    default:
        return fit_.unapply(p);
    }
}

ScalpTransfer ScalpTransfer::retarget(const ScalpMesh& oldScalp, const ScalpMesh& newScalp) const {
    // No warnings list is passed, so a warp that falls back here shows only in the result's
    // method().
    if (!byBounds())
        return ScalpTransfer(oldScalp, newScalp, options_);
    // The fit is reused, not measured again on the given scalps. The constructor derives its
    // method from the fit, so the method is restored afterwards: a bounds transfer whose fit
    // happens to be the identity would otherwise become closest.
    ScalpTransfer result(oldScalp, newScalp, fit_);
    result.options_ = options_;
    result.method_ = method_;
    return result;
}

uint64_t ScalpTransfer::unmatchedUvCount() const {
    return prepared_->unmatchedUv.load(std::memory_order_seq_cst);
}

// Written as exclusions to match the default branches of the switches: a new TransferMethod value
// counts as bounds until it is named here and there.
bool ScalpTransfer::byBounds() const {
    return method_ != TransferMethod::markersAlign && method_ != TransferMethod::markersWarp &&
           method_ != TransferMethod::uv;
}

} // namespace velloran
