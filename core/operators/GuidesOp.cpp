/*
 * Outputs guides from two external inputs whose names are parameters: a selection out of a
 * hierarchy, followed by a flat set. Building the selection and hashing it are each remembered in
 * a shared memo with one entry, looked up by a key that includes the parameters. Evaluation goes
 * through selectedGuides, while graphInputHash tells the graph which hierarchy edits matter to
 * this node. Both treat a missing or empty hierarchy as no hierarchy.
 */
#include "operators/GuidesOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "operators/guideSelection.h"
#include "strands/hash.h"

namespace velloran {

namespace {

// The selection followed by one plain record per flat guide; guides are not merged by id.
std::shared_ptr<const GuideSet> withFlatGuides(const GuideSet& selection, const GuideSet& flat) {
    // Works on a copy, because the selection passed in may be the one held in the memo and shared
    // with earlier results.
    auto out = std::make_shared<GuideSet>(selection);
    out->guides.reserve(selection.guides.size() + flat.guides.size());
    for (const Guide& guide : flat.guides) {
        // The id and points go in through addGuide and the rest is copied by hand, so a new field
        // of Guide needs a line here too. With 3 selected and 2 flat guides the result has 5
        // records, even if ids repeat.
        Guide& record = out->addGuide(guide.id, guide.points);
        record.root = guide.root;
        record.attributes = guide.attributes;
        record.pointAttributes = guide.pointAttributes;
    }
    return out;
}

} // namespace

std::string GuidesOp::typeName() const { return "Guides"; }

std::vector<Port> GuidesOp::inputs() const { return {}; }

Port GuidesOp::output() const { return Port{"guides", PortType::Guides}; }

PortValue GuidesOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    const std::shared_ptr<const GuideSet> flat =
        sharedInput<GuideSet>(context.input(params().getString("input", "")));
    const std::shared_ptr<const GuideHierarchy> hierarchy =
        sharedInput<GuideHierarchy>(context.input(params().getString("hierarchy", "")));
    // Without hierarchy guides the flat set is passed on as it is, uncopied, and is null when that
    // input is missing too.
    if (!hierarchy || hierarchy->guides.empty())
        return PortValue{flat};
    std::shared_ptr<const GuideSet> selection = selectedGuides(*hierarchy);
    // With no flat set the remembered selection itself is the output, so nothing downstream may
    // modify it.
    if (!flat)
        return PortValue{std::move(selection)};
    return PortValue{withFlatGuides(*selection, *flat)};
}

std::shared_ptr<const GuideSet> GuidesOp::selectedGuides(const GuideHierarchy& hierarchy) const {
    // The key covers the hierarchy's content and all parameters, so a change to either misses the
    // memo. One entry is kept: two settings used in turn replace each other.
    const uint64_t key = hashCombine(hierarchy.hash(), params().hash());
    {
        const std::lock_guard lock(memo_->mutex);
        // A null selection marks the memo as unfilled, so a key that happens to equal the initial
        // 0 can't match.
        if (memo_->selection && memo_->selectionKey == key)
            return memo_->selection;
    }
    // Built outside the lock, so a slow build doesn't block other users of the memo. Two threads
    // that miss together each build one, and the later store stays. If the build throws, the memo
    // keeps its old entry.
    auto selection =
        std::make_shared<const GuideSet>(buildGuideSelection(hierarchy, guideChoice(params())));
    const std::lock_guard lock(memo_->mutex);
    memo_->selectionKey = key;
    memo_->selection = selection;
    return selection;
}

uint64_t GuidesOp::graphInputHash(const std::string& name, const GraphInputs::Entry& entry) const {
    // The narrower hash is for the hierarchy alone. When both parameters give the same name, the
    // entry also feeds the flat input, so its full stamp is used.
    if (name != params().getString("hierarchy", "") || name == params().getString("input", ""))
        return entry.stamp;
    const std::shared_ptr<const GuideHierarchy> hierarchy =
        sharedInput<GuideHierarchy>(entry.value);
    if (!hierarchy || hierarchy->guides.empty())
        return entry.stamp;
    // Keyed by the entry's stamp, so a repeated query needs no walk over the hierarchy.
    const uint64_t key = hashCombine(entry.stamp, params().hash());
    {
        const std::lock_guard lock(memo_->mutex);
        // Any number can be a real hash or key, 0 included, hence the separate valid flag.
        if (memo_->hashValid && memo_->hashKey == key)
            return memo_->hash;
    }
    const uint64_t hash = guideSelectionHash(*hierarchy, guideChoice(params()), entry.stamp);
    const std::lock_guard lock(memo_->mutex);
    memo_->hashValid = true;
    memo_->hashKey = key;
    memo_->hash = hash;
    return hash;
}

std::vector<ParamSpec> GuidesOp::paramSpecs() const {
    return {
        ParamSpec("input", std::string("guides"), "Name of the external flat guide input")
            .advanced(),
        ParamSpec("hierarchy", std::string("hierarchy"),
                  "Name of the external guide hierarchy input")
            .advanced(),
        ParamSpec("level", -1LL, "Hierarchy level to use (-1: deepest), without groups")
            .softRange(-1.0, 5.0)
            .notAnimatable()
            .showWhen("group", {""}),
        ParamSpec("group", std::string(),
                  "Hierarchy groups to use instead of a level, space or comma separated, with "
                  "their guides together (empty: use level)"),
        ParamSpec("exclude", std::string(),
                  "Groups left out, with their child groups (space or comma separated), e.g. "
                  "braid paths that are not hair"),
    };
}

// The names come from the parameters, so renaming an input there changes what the node reads.
std::vector<std::string> GuidesOp::graphInputsRead() const {
    return {params().getString("input", ""), params().getString("hierarchy", "")};
}

std::string GuidesOp::role() const { return "source"; }

void registerGuidesOperator(OperatorRegistry& registry) {
    registry.add("Guides",
                 OperatorInfo{"source",
                              "The groom's guides, by group: what Interpolate, Clump and friends "
                              "follow.",
                              "guide curves groups",
                              {}},
                 [] { return std::make_unique<GuidesOp>(); });
}

} // namespace velloran
