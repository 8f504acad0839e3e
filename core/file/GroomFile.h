#pragma once

#include "file/NamedMeshes.h"
#include "graph/MapCatalogEntry.h"
#include "graph/ScaleMode.h"
#include "mesh/MarkerPair.h"
#include "strands/InstanceSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
struct ScalpHistory;
struct GuideSet;

struct NamedScalp {
    std::string name;
    std::shared_ptr<ScalpMesh> mesh;
};

// A reference to a cache file; an empty `file` means no cache. `storedFile` is the text the
// file held and `storedResolved` the path it gave, so that a reference saved unchanged keeps its
// stored form ("$PROJ/caches/s.abc" or "caches/s.abc").
struct CacheRef {
    std::string file;
    std::string object;
    std::string storedFile;
    std::string storedResolved;
};

// The baked card files; an empty `prefix` means no bake. The stored pair as in CacheRef.
struct CardBakeRef {
    std::string prefix;
    std::string strands;
    std::string storedPrefix;
    std::string storedResolved;
};

// One baked simulation. The stored pair as in CacheRef.
struct SimCacheRef {
    std::string file;
    std::string object;
    uint64_t stamp = 0;
    std::string storedFile;
    std::string storedResolved;
};

// The groom content from which a session is built.
struct GroomData {
    std::string graph;
    std::string hierarchy; // the guide data
    std::shared_ptr<ScalpMesh> scalp;
    std::vector<NamedScalp> scalps;
    std::shared_ptr<GuideSet> guides;      // null when the file holds none
    std::shared_ptr<GuideSet> cacheGuides; // from the guide cache; never in the file
    std::string parts;
    std::string correctives;
    std::string flow;
    std::string sculpts;
    std::map<std::string, float> controls;
    std::map<std::string, MapCatalogEntry> maps;
    NamedMeshes colliders;
    uint64_t topology = 0;
    double time = 0.0;                                // never in the file
    std::shared_ptr<const ScalpHistory> scalpHistory; // never in the file
    bool followScalp = false;
    ScaleMode scaleSource = ScaleMode::area;
    double scaleReference = 0.0;
    double scaleTransformReference = 0.0;
};

// A parsed .groom file: the groom content and what only the file holds.
struct GroomFile : GroomData {
    CacheRef scalpCache;
    CacheRef guideCache;
    CardBakeRef cardBake;
    std::map<std::string, SimCacheRef> simCaches;
    std::map<std::string, InstancePrototype> prototypes;
    double framesPerSecond = 24.0;
    std::string units = "cm";
    std::string upAxis = "Y";
    std::string source;
    std::vector<std::string> searchPaths;
    std::vector<MarkerPair> transferMarkers;
    std::string referencePhotos;
    std::string baseDir; // folder of the file read; never in the file

    // The reference resolved along `folder` (else baseDir) and then searchPaths; empty for an
    // empty reference.
    std::string resolvePath(const std::string& reference, const std::string& folder = {}) const;

    // Turns the groom to the target up axis ("Y" or "Z"): meshes, guides, marker points,
    // hierarchy points and the graph's world-direction parameters. All or nothing: throws
    // GroomFileError and leaves the record unchanged on any failure.
    void convertUpAxis(const std::string& target);
};

// A copy of the axis when it is exactly "Y" or "Z"; otherwise throws GroomFileError
// "groom file: upAxis is \"Y\" or \"Z\", not \"<axis>\"".
std::string validateUpAxis(const std::string& axis);

} // namespace velloran
