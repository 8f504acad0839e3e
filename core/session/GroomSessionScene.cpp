/*
 * Moves the session to a scene time and evaluates the groom there. setSceneTime replaces the
 * scalp, its history and, when a cache reader is given, the cache guides. How much history is
 * asked for depends on the live graph: the larger need of its output and of the named node, plus
 * extra frames the graph's loops ask for. evaluateAt hands an error kept by the session to its
 * caller as an exception.
 */
#include "session/GroomSession.h"

#include "exchange/AlembicCurvesReader.h"
#include "graph/graphTimeQueries.h"
#include "guides/GuideSet.h"
#include "session/GroomScene.h"
#include "session/extraHistoryFrames.h"
#include "strands/StrandSet.h"
#include "strands/frameRate.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

// The node's id in the graph, or 0 for an empty or unknown name.
uint32_t namedNode(const GraphDocument& graph, const std::string& node) {
    if (node.empty())
        return 0;
    const auto found = graph.nodeIds.find(node);
    return found == graph.nodeIds.end() ? 0 : found->second;
}

// A guide per strand, in order, with the strand's id and points.
std::shared_ptr<GuideSet> guidesOf(const StrandSet& strands) {
    auto guides = std::make_shared<GuideSet>();
    guides->guides.reserve(strands.strandCount());
    const std::vector<uint64_t>& ids = strands.ids.get();
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        // The vector made below copies the points, so the guides stay valid after the strand set
        // is gone.
        const Vec3f* points = strands.strandPoints(i);
        guides->addGuide(ids[i], std::vector<Vec3f>(points, points + strands.strandPointCount(i)));
    }
    return guides;
}

} // namespace

void GroomSession::setSceneTime(GroomScene& scene, const AlembicCurvesReader* guideCache,
                                double time, const std::string& node) {
    setScalp(scene.cacheScalp(time));
    const double frame = secondsToFrames(time, frameRate_);
    const std::vector<double> extra = scalpHistoryExtraFrames(frame, node);
    setScalpHistory(scene.scalpHistoryAt(time, scalpHistoryFrameCount(node), extra));
    if (guideCache)
        setCacheGuides(guidesOf(guideCache->read(time)));
}

int GroomSession::scalpHistoryFrameCount(const std::string& node) const {
    if (!liveGraph_)
        return 0;
    int count = scalpHistoryFrames(liveGraph_->graph, liveGraph_->output);
    // The named node can need more history than the output, so the larger count wins: 2 for the
    // output and 5 for the node gives 5. An unknown name leaves 2.
    if (const uint32_t id = namedNode(*liveGraph_, node))
        count = std::max(count, scalpHistoryFrames(liveGraph_->graph, id));
    return count;
}

std::vector<double> GroomSession::scalpHistoryExtraFrames(double frame,
                                                          const std::string& node) const {
    if (!liveGraph_)
        return {};
    const int count = scalpHistoryFrameCount(node);
    std::vector<double> frames =
        scalpHistoryLoopFrames(liveGraph_->graph, liveGraph_->output, frame);
    if (const uint32_t id = namedNode(*liveGraph_, node)) {
        const std::vector<double> more = scalpHistoryLoopFrames(liveGraph_->graph, id, frame);
        frames.insert(frames.end(), more.begin(), more.end());
    }
    return extraHistoryFrames(std::move(frames), frame, count);
}

const EvaluationResult& GroomSession::evaluateAt(float density, double time, bool buildCards) {
    EvaluationRequest request;
    request.density = density;
    request.time = time;
    request.buildCards = buildCards;
    const EvaluationResult& result = evaluateFrame(request);
    // evaluateFrame leaves its failure in lastError_, so without this check a caller would take
    // the result of a failed evaluation for a good one.
    if (lastError_)
        std::rethrow_exception(lastError_);
    return result;
}

} // namespace velloran
