/*
 * Turns the graph above an end node into a LookChain: steps listed from the start strands to the
 * output, each linked to the step it reads. walkChain moves upward, lets classifyNode decide about
 * each node, collects steps through pushStep, then reverses the list and has linkSteps set the
 * links. firstDraggedStep finds where a drag takes hold, and cutChain drops the steps before that
 * point and links anew, since links are indices. A node id of 0 stands for no node, and a link of
 * -1 for the start strands. The code reads the document and keeps no state between calls.
 */
#include "gpu/chainWalk.h"

#include "gpu/LookKind.h"
#include "gpu/OpTable.h"
#include "gpu/detail/nodeTypeName.h"
#include "gpu/plannerQueries.h"
#include "graph/Affect.h"
#include "graph/GraphDocument.h"
#include "operators/WetOp.h"

#include <algorithm>

namespace velloran::gpu {
namespace {

// Bounds the upward moves in walkChain and linkFrom, so both end even when the links they follow
// go round. A walk that uses them up fails, as it has found no start.
constexpr std::size_t maxHops = 256;

} // namespace

// The first rule that applies decides; the order of the rules matters.
int classifyNode(const GraphDocument& doc, uint32_t node, uint32_t& kind, std::string& reason) {
    const Operator& op = doc.graph.nodeOperatorConst(node);
    const ParamSet& params = op.params();
    const std::string type = op.typeName();
    const bool skipped = doc.graph.nodeConst(node).nodeSkipped(true);
    // Without a second input, and with a mode other than "even", the node counts as leaving the
    // strands alone.
    if (type == "RestoreLength" && params.getString("mode", "") != "even" &&
        inputNode(doc, node, 1) == 0)
        return passOver;
    // Refuses the whole walk instead of starting below the node. Guards of 0.5 picked by "longest"
    // are refused; guards of 1.0 go on to the later rules. It stands before the general test for
    // skipped nodes, so it has to exclude those itself.
    if (type == "Bands" && !skipped && params.getString("guardsBy", "") == "longest" &&
        params.getNumber("guards", 0.0) < 1.0) {
        reason = doc.nodeName(node) + " picks its guard hairs by length (the CPU's)";
        return refused;
    }
    if (type == "Output" || skipped)
        return passOver;
    if (params.has("affect") && affectLevel(op) == AffectLevel::none && !affectIsInput(doc, node))
        return passOver;
    // A live Switch makes no strands of its own; strandsSource picks the input the walk follows.
    if (type == "Switch")
        return passOver;
    if (type == "Resample" && modeIsEven(doc, node))
        return passOver;
    if (isPassThroughType(type))
        return passOver;
    if ((type == "Jiggle" || type == "MeshCut") && keepsInputStrands(doc, node))
        return passOver;
    if (isDryWet(doc, node))
        return passOver;
    if (type == "Merge") {
        const auto merged = cachedStrands(doc, node);
        // Both nodes sharing one cached object means the Merge added nothing. The null test is
        // needed because two missing results would also compare equal.
        if (merged && merged == cachedStrands(doc, inputNode(doc, node, 0)))
            return passOver;
        if (params.getNumber("blend", 0.0) > 0.0 && params.getNumber("match", 0.0) > 0.0)
            return cpuStart;
    }
    uint32_t tableKind = 0;
    // A type missing from the table is no failure: the walk stops there and the node's cached
    // strands become the start.
    if (!gpuKindOf(type, tableKind))
        return cpuStart;
    if (tableKind == kindNumber(LookKind::Interpolate) && !doc.graph.inputSource(node, 1))
        return cpuStart;
    if (tableKind == kindNumber(LookKind::Collide) && deformedMeshInput(doc, node))
        return cpuStart;
    // The run keeps one layout from start to output, so a Curl that changes the point count has to
    // stay above the start.
    if (tableKind == kindNumber(LookKind::Curl) && changesPointCount(doc, node))
        return cpuStart;
    // Written for a gpuStep alone; with the other classes the caller's kind keeps its old value.
    kind = tableKind;
    return gpuStep;
}

namespace {

// Index of the last of the consecutive steps of `node` from its first step, or -1.
int64_t lastStepOf(const LookChain& chain, uint32_t node) {
    const int64_t first = chain.indexOf(node);
    if (first < 0)
        return -1;
    // A Wet node owns several steps in a row, and its result is that of the last. With steps 4, 5
    // and 6 the answer is 6.
    int64_t last = first;
    while (last + 1 < static_cast<int64_t>(chain.steps.size()) &&
           chain.steps[static_cast<std::size_t>(last + 1)].node == node)
        ++last;
    return last;
}

// The step whose result reaches `from` through pass-overs; -1 for the start strands.
int64_t linkFrom(const GraphDocument& doc, const LookChain& chain,
                 const std::set<uint32_t>& passOvers, uint32_t from) {
    uint32_t n = from;
    for (std::size_t hops = 0; n != 0 && n != chain.start && hops < maxHops; ++hops) {
        const int64_t step = lastStepOf(chain, n);
        if (step >= 0)
            return step;
        // A node that is neither a step nor passed over lies outside the chain, so its reader is
        // linked as if to the start strands.
        if (!passOvers.count(n))
            return -1;
        n = strandsSource(doc, n);
    }
    return -1;
}

// Whether the chain can begin at cut. The strands read by the step at cut become the new start, so
// later steps may read those or a step from cut on. With cut 2 reading step 1, a Blend of steps 3
// and 1 passes, while one of steps 3 and 0 does not.
bool readsOnlyFrom(const LookChain& chain, std::size_t cut) {
    const int64_t own = chain.steps[cut].input;
    const auto passes = [&](int64_t input) {
        return input == own || input >= static_cast<int64_t>(cut);
    };
    for (std::size_t i = cut; i < chain.steps.size(); ++i) {
        const LookStep& step = chain.steps[i];
        if (!passes(step.input))
            return false;
        if (step.kind == kindNumber(LookKind::Blend) && !passes(step.input2))
            return false;
    }
    return true;
}

// The pass-overs still between the output and the new start, in their old order.
std::vector<uint32_t> passOversReached(const GraphDocument& doc, const LookChain& cut,
                                       const std::vector<uint32_t>& old) {
    std::set<uint32_t> reached;
    std::vector<uint32_t> stack = {cut.output};
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        // The test for visited nodes matters below a Blend, whose two branches can meet again at
        // one node.
        if (n == 0 || n == cut.start || !reached.insert(n).second)
            continue;
        const int64_t step = cut.indexOf(n);
        // A passed-over node can be a Switch, so its selected input is followed. A step goes on
        // from input 0, and a Blend from input 1 as well.
        if (step < 0) {
            stack.push_back(strandsSource(doc, n));
            continue;
        }
        stack.push_back(inputNode(doc, n, 0));
        if (cut.steps[static_cast<std::size_t>(step)].kind == kindNumber(LookKind::Blend))
            stack.push_back(inputNode(doc, n, 1));
    }
    std::vector<uint32_t> kept;
    for (uint32_t n : old) {
        if (reached.count(n))
            kept.push_back(n);
    }
    return kept;
}

} // namespace

void pushStep(const GraphDocument& doc, uint32_t node, uint32_t kind,
              std::vector<LookStep>& steps) {
    LookStep step;
    step.kind = kind;
    step.node = node;
    if (detail::nodeTypeName(doc, node) != "Wet") {
        steps.push_back(step);
        return;
    }
    // A Wet node runs as Clump steps, whatever kind was passed in. Levels are pushed from the
    // highest down because walkChain reverses the list: three levels go in as 2, 1, 0 and run as
    // 0, 1, 2.
    step.kind = kindNumber(LookKind::Clump);
    const int64_t levels = wetLevelCount(doc.graph.nodeOperatorConst(node).params());
    for (int64_t level = levels - 1; level >= 0; --level) {
        step.level = static_cast<int32_t>(level);
        steps.push_back(step);
    }
}

uint32_t inputNode(const GraphDocument& doc, uint32_t node, std::size_t input) {
    uint32_t source = 0;
    uint64_t output = 0;
    // A bare node id cannot tell which output is meant, so a link from a later output is reported
    // like no link.
    if (!doc.graph.inputSource(node, input, &source, &output) || output != 0)
        return 0;
    return source;
}

uint32_t strandsSource(const GraphDocument& doc, uint32_t node) {
    if (detail::nodeTypeName(doc, node) == "Switch" &&
        !doc.graph.nodeConst(node).nodeSkipped(true)) {
        const long long index = doc.graph.nodeOperatorConst(node).params().getInt("index", 0);
        // Whatever index is not 0 selects input 1, negative ones included. A skipped Switch does
        // not get here and hands on input 0.
        return inputNode(doc, node, index != 0 ? 1 : 0);
    }
    return inputNode(doc, node, 0);
}

bool keepsInputStrands(const GraphDocument& doc, uint32_t node) {
    uint32_t source = 0;
    if (!doc.graph.inputSource(node, 0, &source))
        return false;
    const auto own = cachedStrands(doc, node);
    // Compares the objects, not their contents: an equal copy counts as changed, and so does a
    // node without cached strands.
    return own && own == cachedStrands(doc, source);
}

bool walkChain(const GraphDocument& doc, uint32_t end, LookChain& chain, std::string& reason) {
    if (end == 0 || doc.graph.nodes.count(end) == 0) {
        reason = "no output";
        return false;
    }
    // Built apart from the caller's chain, which stays as it was when the walk fails.
    LookChain walked;
    walked.output = end;
    std::vector<LookStep> collected;
    int64_t mergeAt = -1;
    uint32_t n = end;
    uint32_t kind = 0;
    bool started = false;
    for (std::size_t moves = 0; moves < maxHops; ++moves) {
        const int nodeClass = classifyNode(doc, n, kind, reason);
        if (nodeClass == refused)
            return false;
        if (nodeClass == cpuStart) {
            started = true;
            break;
        }
        uint32_t next = 0;
        if (nodeClass == passOver) {
            walked.passThrough.push_back(n);
        } else if (kind == kindNumber(LookKind::Merge)) {
            // A chain holds one Merge. A second one further up ends the walk, and its cached
            // strands become the start.
            if (mergeAt >= 0) {
                started = true;
                break;
            }
            mergeAt = static_cast<int64_t>(collected.size());
            pushStep(doc, n, kind, collected);
        } else if (kind == kindNumber(LookKind::Blend)) {
            std::vector<uint32_t> branchA;
            std::vector<uint32_t> branchB;
            uint32_t common = 0;
            // When the two branches cannot be followed to a common node, the Blend itself becomes
            // the start and its cached result is used.
            if (!blendBranches(doc, n, branchA, branchB, common)) {
                started = true;
                break;
            }
            pushStep(doc, n, kind, collected);
            // Branch B goes in before A, so after the reversal A's steps run first, then B's, then
            // the Blend: collected Blend, b1, a1, a2 turns into a2, a1, b1, Blend.
            for (const std::vector<uint32_t>* branch : {&branchB, &branchA}) {
                for (uint32_t member : *branch) {
                    std::string ignored;
                    // Classified again to learn the kind, which is written for a gpuStep alone.
                    // This relies on blendBranches returning no member of another class.
                    if (classifyNode(doc, member, kind, ignored) == passOver)
                        walked.passThrough.push_back(member);
                    else
                        pushStep(doc, member, kind, collected);
                }
            }
            // The common node is not handled here; the next turn classifies it like the others.
            n = common;
            continue;
        } else {
            pushStep(doc, n, kind, collected);
        }
        next = strandsSource(doc, n);
        if (next == 0) {
            reason = "node '" + doc.nodeName(n) + "' has no input";
            return false;
        }
        n = next;
    }
    if (!started) {
        reason = "no node feeds the GPU's";
        return false;
    }
    walked.start = n;
    if (collected.empty()) {
        const std::string type = detail::nodeTypeName(doc, n);
        reason = "the graph ends with " + type + ", which the GPU does not run";
        if (type == "Script")
            reason += " (a script node runs on the CPU)";
        return false;
    }
    for (std::size_t i = 0; i < collected.size(); ++i) {
        // The list still runs upward, so entries after the Merge are the steps that run before it,
        // on input a's strands. For Width, Merge, Noise, mergeAt is 1 and Noise at 2 is limited.
        if (mergeAt >= 0 && static_cast<int64_t>(i) > mergeAt)
            collected[i].limited = true;
    }
    walked.steps.assign(collected.rbegin(), collected.rend());
    // Has to follow the reversal, as links are positions in the final list, and needs start and
    // passThrough to be set.
    linkSteps(doc, walked);
    chain = std::move(walked);
    return true;
}

void linkSteps(const GraphDocument& doc, LookChain& chain) {
    const std::set<uint32_t> passOvers(chain.passThrough.begin(), chain.passThrough.end());
    for (std::size_t i = 0; i < chain.steps.size(); ++i) {
        LookStep& step = chain.steps[i];
        // A higher level of a Wet node reads the level before it, which the graph knows nothing
        // of. Its first level is linked through the graph like an ordinary step.
        if (step.level > 0 && i > 0)
            step.input = static_cast<int64_t>(i) - 1;
        else
            step.input = linkFrom(doc, chain, passOvers, inputNode(doc, step.node, 0));
        const bool readsSecond = step.kind == kindNumber(LookKind::Blend) ||
                                 step.kind == kindNumber(LookKind::RestoreLength);
        // For the other kinds -1 means unused, not the start strands.
        step.input2 =
            readsSecond ? linkFrom(doc, chain, passOvers, inputNode(doc, step.node, 1)) : -1;
    }
}

LookChain cutChain(const GraphDocument& doc, const LookChain& chain, std::size_t step) {
    // A step at or beyond the end is brought back to the size, and the loop then moves to a real
    // step. It goes on backward past the inner levels of a Wet node and past cuts that later steps
    // read across; at 0 the chain is returned whole.
    std::size_t cut = std::min(step, chain.steps.size());
    while (cut > 0) {
        if (cut < chain.steps.size() && chain.steps[cut].level <= 0 && readsOnlyFrom(chain, cut))
            break;
        --cut;
    }
    if (cut == 0)
        return chain;
    LookChain result;
    result.output = chain.output;
    result.steps.assign(chain.steps.begin() + static_cast<std::ptrdiff_t>(cut), chain.steps.end());
    // The direct input, even when that node was passed over: its cached strands serve, and the
    // pass-overs from there upward fall away.
    result.start = inputNode(doc, result.steps.front().node, 0);
    result.passThrough = passOversReached(doc, result, chain.passThrough);
    // Positions have moved: with a cut at 3, the former step 5 is now step 2.
    linkSteps(doc, result);
    return result;
}

int64_t firstDraggedStep(const GraphDocument& doc, const LookChain& chain,
                         const DragValues& values) {
    const std::set<uint32_t> dragged = nodeIdsOf(doc, values);
    for (std::size_t i = 0; i < chain.steps.size(); ++i) {
        const LookStep& step = chain.steps[i];
        if (dragged.count(step.node))
            return static_cast<int64_t>(i);
        if (step.kind != kindNumber(LookKind::Merge))
            continue;
        // Input b is not walked as part of this chain, so a drag up there shows through the
        // dependency alone.
        uint32_t inputB = 0;
        if (doc.graph.inputSource(step.node, 1, &inputB) && dependsOnAny(doc, inputB, dragged))
            return static_cast<int64_t>(i);
    }
    return -1;
}

int64_t firstStepMadeFrom(const GraphDocument& doc, const LookChain& chain,
                          const std::set<uint32_t>& nodes) {
    for (std::size_t i = 0; i < chain.steps.size(); ++i) {
        if (dependsOnAny(doc, chain.steps[i].node, nodes))
            return static_cast<int64_t>(i);
    }
    return -1;
}

} // namespace velloran::gpu
