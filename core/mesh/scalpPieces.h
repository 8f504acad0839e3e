#pragma once

#include "strands/StrandRoot.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran {

class ScalpMesh;

// Extra scalps in the groom's order: a name and a mesh each.
using ExtraScalps = std::vector<std::pair<std::string, std::shared_ptr<const ScalpMesh>>>;
// Piece meshes by piece name.
using ScalpPieceMap = std::map<std::string, std::shared_ptr<const ScalpMesh>>;

// The main scalp (piece "scalp") joined with the usable extra scalps (a mesh, a valid extra
// name, the first of its name) into one mesh that records each as a ScalpPiece; the main scalp
// itself when nothing is joined, null for a null main scalp. Attributes only some sources
// carry are filled in for the others (UVs (0, 0), colours opaque black, one polygon per
// triangle, rest points from the points). Never fails on its inputs.
std::shared_ptr<const ScalpMesh> joinScalps(std::shared_ptr<const ScalpMesh> mainScalp,
                                            const ExtraScalps& extraScalps);

// Whether `name` may name an extra scalp: not "scalp", and a valid map name.
bool isExtraScalpName(std::string_view name);

// "scalp:" + name: the graph input of a piece.
std::string scalpPieceKey(std::string_view name);

// The mesh whose pieces apply to the scalp: itself, or its cage when it is refined; null when
// that is null or has no pieces.
const ScalpMesh* pieceSource(const ScalpMesh* scalp);

// The scalp cut into one mesh per piece (each refined at its own level when the scalp is a
// refined joined scalp), each linked to the scalp; empty when the scalp has no pieces or its
// triangles are fewer than its pieces need. The cached form keeps the 3 most recent answers
// and hands out the same piece meshes for the same scalp object.
ScalpPieceMap scalpPieces(const std::shared_ptr<const ScalpMesh>& scalp);
ScalpPieceMap buildScalpPieces(const std::shared_ptr<const ScalpMesh>& scalp);

// A location on a piece's whole scalp in the piece's own triangles: triangle -1 when it lies
// outside the piece. Unchanged on a mesh that is no piece, and for a location without one.
StrandRoot toPieceLocation(const ScalpMesh& piece, const StrandRoot& location);
// The inverse: a location on the piece's own triangles in its whole scalp's numbering.
// Unchanged on a mesh that is no piece, and for a location without a triangle.
StrandRoot fromPieceLocation(const ScalpMesh& piece, const StrandRoot& location);

// The joined scalp a piece was cut from while it exists, else the argument itself.
std::shared_ptr<const ScalpMesh> wholeScalpOf(const std::shared_ptr<const ScalpMesh>& scalp);
// The same for callers that hold the joined scalp themselves; null stays null.
const ScalpMesh* wholeScalpOf(const ScalpMesh* scalp);

// The joined scalp with each piece's level override set from `levels` by piece name (0 to 3;
// -1 for a piece missing from the map or at the common level); the scalp itself when no
// override changes.
std::shared_ptr<const ScalpMesh> withPieceSubdivision(std::shared_ptr<const ScalpMesh> scalp,
                                                      const std::map<std::string, int>& levels,
                                                      int commonLevel);

} // namespace velloran
