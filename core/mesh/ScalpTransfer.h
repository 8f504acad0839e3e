#pragma once

#include "mesh/BoundsFit.h"
#include "mesh/MarkerPair.h"
#include "mesh/Mat3f.h"
#include "mesh/SurfacePoint.h"
#include "mesh/TransferMethod.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// What a transfer is asked to do. The transfer reads only `method` and `markers`; the flags are
// carried for the guide transfer and the document.
struct TransferOptions {
    TransferMethod method = TransferMethod::closest;
    std::vector<MarkerPair> markers;
    bool keepGuideLengths = false; // guides turn with the new scalp but keep their lengths
    bool fitToScalpSize = false;   // the groom's scale follows the new scalp's area
};

// Where a location of the old scalp lands, and how directions and lengths there change.
struct TransferredPoint {
    SurfacePoint surface; // on the new scalp; face -1 when nothing was mapped
    Vec3f target;         // where the method put the old point before placing it on the scalp
    Mat3f rotation;       // carries the old scalp's normal onto the new scalp's
    float scale = 1.0f;
};

// The mapping between an old and a new scalp by one of the transfer methods, prepared once.
// It references both scalps: the caller keeps them alive and unchanged for the transfer's
// lifetime, its copies' and those of the transfers `retarget` makes from it. Once prepared,
// every const member may be called from many threads at once.
class ScalpTransfer {
public:
    // Prepares a transfer for options.method (see transfer()); problems of the optional warp
    // are appended to `warnings` when given. Throws std::invalid_argument as transfer() does.
    ScalpTransfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp, TransferOptions options,
                  std::vector<std::string>* warnings = nullptr);
    // A transfer by a plain move and scale: bounds, or closest for the identity fit. Prepares
    // nothing; never throws.
    ScalpTransfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp, const BoundsFit& fit);

    // Copies share the scalps and the prepared data; the copy's unmatched count starts at 0.
    ScalpTransfer(const ScalpTransfer& other);
    ScalpTransfer& operator=(const ScalpTransfer& other);
    ~ScalpTransfer();

    // (Re)prepares for the options' method; the unmatched count is kept. Throws
    // std::invalid_argument, leaving the transfer as it was, for a scalp without faces, the uv
    // method on a scalp without UVs, or fewer than 3 usable, distinct, spread marker pairs. A
    // warp that cannot be fitted falls back to markersAlign with one warning.
    void transfer(std::vector<std::string>* warnings = nullptr);

    // Where the old location lands on the new scalp, with the rotation and scale a guide rooted
    // there takes; the default result for a location that is not on the old scalp. A uv
    // location without a matching UV goes to the closest point and is counted. Never throws.
    TransferredPoint map(const StrandRoot& location) const;
    // map of the old scalp's closest point to p.
    TransferredPoint mapPoint(const Vec3f& p) const;
    // Where a point of the new scalp came from on the old scalp. `location` is the point's place
    // on the new scalp and is read by the uv method only (an invalid one is found again).
    SurfacePoint locate(const Vec3f& point, const StrandRoot& location) const;

    // The free-space map old to new, and back; the identity for uv.
    Vec3f mapPosition(const Vec3f& p) const;
    Vec3f unmapPosition(const Vec3f& p) const;

    // A transfer between two other scalps with these options: marker and uv methods are
    // prepared afresh (a warp that fell back is tried again; failures throw), closest and
    // bounds keep this method and fit.
    ScalpTransfer retarget(const ScalpMesh& oldScalp, const ScalpMesh& newScalp) const;

    // How many uv lookups so far found no matching UV.
    uint64_t unmatchedUvCount() const;
    // Whether the method in force is closest or bounds.
    bool byBounds() const;

    // The method in force: the options' one, except markersAlign after a failed warp.
    TransferMethod method() const { return method_; }
    const TransferOptions& options() const { return options_; }
    const BoundsFit& fit() const { return fit_; }
    const ScalpMesh& oldScalp() const { return *oldScalp_; }
    const ScalpMesh& newScalp() const { return *newScalp_; }

private:
    struct Prepared;

    const ScalpMesh* oldScalp_;
    const ScalpMesh* newScalp_;
    TransferOptions options_;
    TransferMethod method_;
    BoundsFit fit_;
    std::unique_ptr<Prepared> prepared_;
};

// The rotation matrix whose columns are the x, y and z axes each turned by the minimal rotation
// from the unit direction a to the unit direction b.
Mat3f transportMatrix(const Vec3f& a, const Vec3f& b);

} // namespace velloran
