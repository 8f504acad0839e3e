/*
 * Opens the caches a groom file names and feeds a session from them as time moves. Evaluating
 * first passes the scene itself to the session's setSceneTime, and the session can then ask back
 * for the scalp and its history at that time. Cache reads go through cachePointsAt, which checks
 * the point count. The last scalp read and the last joined scalp are held, so repeated questions
 * at one time give the same objects.
 */
#include "session/GroomScene.h"

#include "exchange/AlembicCurvesReader.h"
#include "exchange/AlembicMeshReader.h"
#include "file/GroomFileError.h"
#include "file/readGroomFile.h"
#include "graph/PathResolver.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "session/GroomSession.h"
#include "simulation/BakedSimulation.h"
#include "simulation/readSimulationCache.h"
#include "strands/frameRate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace velloran {

namespace {

// Rounds a time to whole microseconds so that floating-point noise does not split one frame into
// two keys: 1/24 s gives 41667, however the time was summed up.
int64_t microsecondKey(double seconds) { return std::llround(seconds * 1000000.0); }

} // namespace

// The readers open before the session is made, so a cache that cannot be opened throws before any
// section is parsed. The session takes a copy of the GroomData part, which leaves file_ with its
// own sections for file() and for the scalp calls below.
GroomScene::GroomScene(GroomFile file) : file_(std::move(file)) {
    if (!file_.scalpCache.file.empty()) {
        if (!file_.scalp)
            throw GroomFileError("the groom file has a scalp cache but no scalp");
        scalpCacheReader_ =
            std::make_unique<AlembicMeshReader>(file_.scalpCache.file, file_.scalpCache.object);
        scalpCacheAnimated_ = scalpCacheReader_->isAnimated();
    }
    if (!file_.guideCache.file.empty())
        guideCacheReader_ =
            std::make_unique<AlembicCurvesReader>(file_.guideCache.file, file_.guideCache.object);

    session_ = std::make_unique<GroomSession>(static_cast<const GroomData&>(file_));
    std::vector<std::string> directories;
    if (!file_.baseDir.empty())
        directories.push_back(file_.baseDir);
    directories.insert(directories.end(), file_.searchPaths.begin(), file_.searchPaths.end());
    session_->setPathResolver(searchPathResolver(std::move(directories)));
    session_->setFrameRate(file_.framesPerSecond);
    // The hook captures this and the guide reader through it, so the scene must stay at its
    // address for as long as the session lives.
    session_->setTimeHook([this](double time) {
        session_->setSceneTime(*this, guideCacheReader_.get(), time, {});
        return true;
    });
    for (const auto& [node, cache] : file_.simCaches)
        if (!cache.file.empty())
            session_->setBakedSimulation(
                node, readSimulationCache(cache.file, cache.object, cache.stamp));
}

GroomScene::GroomScene(const std::string& path) : GroomScene(readGroomFile(path)) {}

GroomScene::~GroomScene() = default;

std::vector<Vec3f> GroomScene::cachePointsAt(double time) const {
    std::vector<Vec3f> points = scalpCacheReader_->pointsAt(time);
    const std::size_t expected = file_.scalp->points().size();
    if (points.size() != expected)
        throw AlembicError("scalp cache '" + file_.scalpCache.file + "' has " +
                           std::to_string(points.size()) + " points; the groom's scalp has " +
                           std::to_string(expected));
    return points;
}

std::shared_ptr<ScalpMesh> GroomScene::cacheScalp(double time) {
    // Without a cache this is the file's own mesh, not a copy, so its pointer is the same at every
    // time.
    if (!scalpCacheReader_)
        return file_.scalp;
    // A NaN time never equals the held one, so it reads again.
    if (cachedScalp_ && (!scalpCacheAnimated_ || time == cachedScalpTime_))
        return cachedScalp_;
    // The points are read before either member changes: a failed read or a wrong point count
    // throws and leaves the held scalp with its matching time. A scalp handed out earlier stays
    // valid through its shared pointer.
    cachedScalp_ = std::make_shared<ScalpMesh>(file_.scalp->withPoints(cachePointsAt(time)));
    cachedScalpTime_ = time;
    return cachedScalp_;
}

std::shared_ptr<const ScalpMesh> GroomScene::scalpCacheAt(double time) { return cacheScalp(time); }

std::shared_ptr<const ScalpMesh> GroomScene::scalpAt(double time) {
    std::shared_ptr<const ScalpMesh> base = scalpCacheAt(time);
    if (file_.scalps.empty())
        return base;
    // Comparing pointers is enough, because cacheScalp returns the same object until it reads
    // another time. With a still cache or none, the join is therefore made once.
    if (base != joinBase_ || !joinedScalp_) {
        ExtraScalps extras;
        for (const NamedScalp& entry : file_.scalps)
            extras.emplace_back(entry.name, entry.mesh);
        joinedScalp_ = joinScalps(base, extras);
        joinBase_ = std::move(base);
    }
    return joinedScalp_;
}

std::shared_ptr<const ScalpHistory>
GroomScene::scalpHistoryAt(double time, int count, const std::vector<double>& extraFrames) {
    if (!scalpCacheReader_ || !scalpCacheAnimated_ || count <= 0)
        return nullptr;
    const double fps = file_.framesPerSecond;
    // One frame in seconds. At 24 frames per second, time 1.0 and a count of 2, the loop below
    // asks for about 0.9583 and then 0.9167.
    const double step = framesToSeconds(1.0, fps);
    // Newest first, then the extra frames in their order; each frame's time goes with it.
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(count) + extraFrames.size());
    for (int i = 1; i <= count; ++i)
        times.push_back(time - i * step);
    for (const double frame : extraFrames)
        times.push_back(framesToSeconds(frame, fps));
    std::vector<int64_t> keys;
    keys.reserve(times.size());
    for (const double t : times)
        keys.push_back(microsecondKey(t));

    const std::shared_ptr<const ScalpMesh> current = scalpCacheAt(time);
    // times and keys share their indices, so the callback reads the frame whose key was asked for.
    // It goes through cachePointsAt and not cacheScalp, which keeps the held scalp at the current
    // time.
    return historyCache_.at(
        microsecondKey(time), keys, step, current->points(),
        [&](std::size_t i) { return cachePointsAt(times[i]); }, false, times);
}

bool GroomScene::cacheTimeRange(double* start, double* end) const {
    bool found = false;
    double first = 0.0;
    double last = 0.0;
    // A scalp cache that does not move adds no span, even if its file states one.
    if (scalpCacheReader_ && scalpCacheAnimated_)
        found = scalpCacheReader_->timeRange(&first, &last);
    double guideFirst = 0.0;
    double guideLast = 0.0;
    if (guideCacheReader_ && guideCacheReader_->timeRange(&guideFirst, &guideLast)) {
        // Without a scalp span the guide span stands alone; otherwise the 0 in first would wrongly
        // widen it. Spans of 1 to 3 and 2 to 5 give 1 to 5.
        first = found ? std::min(first, guideFirst) : guideFirst;
        last = found ? std::max(last, guideLast) : guideLast;
        found = true;
    }
    if (!found)
        return false;
    if (start)
        *start = first;
    if (end)
        *end = last;
    return true;
}

void GroomScene::setTime(double time) {
    session_->setSceneTime(*this, guideCacheReader_.get(), time, {});
}

const EvaluationResult& GroomScene::evaluate(const EvaluationRequest& request) {
    // The viewed node goes along because it may need more scalp history than the output does. The
    // inputs must be at the request's time before evaluateFrame runs.
    session_->setSceneTime(*this, guideCacheReader_.get(), request.time, request.viewNode);
    return session_->evaluateFrame(request);
}

const EvaluationResult& GroomScene::evaluateAt(double time, float density) {
    session_->setSceneTime(*this, guideCacheReader_.get(), time, {});
    return session_->evaluateAt(density, time, false);
}

} // namespace velloran
