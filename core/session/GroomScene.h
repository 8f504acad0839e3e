#pragma once

#include "file/GroomFile.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationResult.h"
#include "strands/ScalpHistoryCache.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class AlembicCurvesReader;
class AlembicMeshReader;
class GroomSession;
class ScalpMesh;
struct ScalpHistory;

// One open groom file with the caches it names (an animated scalp, animated guide curves,
// baked simulations) and the session that evaluates it. The host moves the scene through time
// and asks it to evaluate; at each time the scene hands the session the scalp, the scalp
// history and the cache guides of that time, reading each cache only when the time moved.
//
// Belongs to one thread and takes no locks. The session's time hook points at the scene, so a
// scene is neither copied nor moved.
class GroomScene {
public:
    // Opens the caches and builds the session. Throws GroomFileError "the groom file has a scalp
    // cache but no scalp", and the cache readers' errors as they stand; no scene exists then.
    explicit GroomScene(GroomFile file);
    // The scene of the file readGroomFile reads from the path.
    explicit GroomScene(const std::string& path);
    ~GroomScene();
    GroomScene(const GroomScene&) = delete;
    GroomScene& operator=(const GroomScene&) = delete;

    const GroomFile& file() const { return file_; }
    GroomSession& session() { return *session_; }
    const GroomSession& session() const { return *session_; }
    bool scalpCacheAnimated() const { return scalpCacheAnimated_; }

    // The scalp at the time joined with the named scalps, for exports and bakes.
    std::shared_ptr<const ScalpMesh> scalpAt(double time);
    // The scalp at the time before joining: the groom's scalp with the cache's positions, or
    // the groom's scalp itself without a scalp cache. Throws AlembicError "scalp cache '<file>'
    // has <n> points; the groom's scalp has <m>" for a cache of another point count.
    std::shared_ptr<const ScalpMesh> scalpCacheAt(double time);
    // The scalp positions `count` frames back and at the extra frame numbers; null without an
    // animated scalp cache or for a count of 0 or less.
    std::shared_ptr<const ScalpHistory> scalpHistoryAt(double time, int count,
                                                       const std::vector<double>& extraFrames);
    // The union of the animated scalp cache's and the guide cache's spans, through the
    // pointers that are not null; false, the outputs untouched, when neither has one.
    bool cacheTimeRange(double* start, double* end) const;

    void setTime(double time);
    const EvaluationResult& evaluate(const EvaluationRequest& request);
    // Rethrows an evaluation's error.
    const EvaluationResult& evaluateAt(double time, float density);

private:
    friend class GroomSession;

    // The cache's scalp at the time, as the session takes it.
    std::shared_ptr<ScalpMesh> cacheScalp(double time);
    std::vector<Vec3f> cachePointsAt(double time) const;

    GroomFile file_;
    std::unique_ptr<AlembicMeshReader> scalpCacheReader_;
    std::unique_ptr<AlembicCurvesReader> guideCacheReader_;
    std::unique_ptr<GroomSession> session_;
    bool scalpCacheAnimated_ = false;
    std::shared_ptr<ScalpMesh> cachedScalp_;
    std::shared_ptr<const ScalpMesh> joinBase_;
    std::shared_ptr<const ScalpMesh> joinedScalp_;
    double cachedScalpTime_ = 0.0;
    ScalpHistoryCache historyCache_;
};

} // namespace velloran
