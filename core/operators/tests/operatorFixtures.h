#pragma once

#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "graph/ParamSpec.h"
#include "graph/StrandChanges.h"
#include "strands/StrandSet.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
class PartLines;
class ScalpMesh;
} // namespace velloran

// Small strand sets, fields and runners the operator tests share.
namespace velloran::optest {

// Strands of the given point counts: strand i has id 5000 + 37 i, root face i, and wanders from
// (i, 0, 0) upward in steps of 0.1 with a bend that differs per strand and point; widths 0.01
// per point.
std::shared_ptr<StrandSet> wavyStrands(const std::vector<uint64_t>& pointCounts);

// `count` strands of `points` points each, as wavyStrands.
std::shared_ptr<StrandSet> wavyStrands(uint64_t count, uint64_t points);

// The set with strand i's points moved by `by` for each listed i: a new set sharing everything
// else.
std::shared_ptr<StrandSet> movedStrands(const StrandSet& strands,
                                        const std::vector<uint32_t>& listed, Vec3f by);

// A field of the strand index over `scale` (0.5 + strand / scale, plus point / 100 when per
// point), strand-local or not as asked. Records the strands atStrand is asked for when given a
// list (from any thread).
class IndexField final : public FieldValue {
public:
    IndexField(float scale, bool perPoint, bool strandLocal, std::vector<int>* strandQueries = {})
        : scale_(scale), perPoint_(perPoint), strandLocal_(strandLocal),
          strandQueries_(strandQueries) {}

    float atRoot(const StrandRoot& root) const override;
    float atStrand(const StrandSet& strands, uint64_t strand) const override;
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;
    bool perPoint() const override { return perPoint_; }
    float maxValue() const override { return 1e9f; }
    bool isStrandLocal() const override { return strandLocal_; }

private:
    float scale_;
    bool perPoint_;
    bool strandLocal_;
    std::vector<int>* strandQueries_;
};

// An evaluation context whose graph inputs hold the scalp ("scalp", none for null) and, when
// given, the part lines ("parts").
struct ScalpContext {
    GraphInputs inputs;
    EvalContext context;

    explicit ScalpContext(std::shared_ptr<const ScalpMesh> scalp,
                          std::shared_ptr<const PartLines> parts = {});
    ScalpContext(const ScalpContext&) = delete;
    ScalpContext& operator=(const ScalpContext&) = delete;
};

// A new operator of the registered type with its defaults.
std::unique_ptr<Operator> makeOperator(const std::string& type);

// A parameter and the value a test sets it to.
struct Setting {
    const char* name;
    ParamValue value;
};

// makeOperator, then the settings in order.
std::unique_ptr<Operator> makeOperator(const std::string& type,
                                       const std::vector<Setting>& settings);

// The operator's full output on one strands input.
std::shared_ptr<const StrandSet> evaluateOn(Operator& op, std::shared_ptr<const StrandSet> input,
                                            EvalContext* context = nullptr);

// What an incremental call gave.
struct IncrementalRun {
    bool handled = false;
    std::shared_ptr<const StrandSet> output;
    StrandChanges changes;
};

// One incremental call on one strands input: the previous output handed over (ownsPrevious)
// or not, the input's change record as given (null for none).
IncrementalRun evaluateIncrementallyOn(Operator& op, std::shared_ptr<const StrandSet> input,
                                       std::shared_ptr<const StrandSet> previous,
                                       std::shared_ptr<const StrandChanges> changes,
                                       bool ownsPrevious = false, EvalContext* context = nullptr);

// The operator's full output on two strands inputs; b may be null (not connected).
std::shared_ptr<const StrandSet> evaluatePairOn(Operator& op, std::shared_ptr<const StrandSet> a,
                                                std::shared_ptr<const StrandSet> b);

// One incremental call on two strands inputs, each with its change record as given.
IncrementalRun evaluatePairIncrementallyOn(Operator& op, std::shared_ptr<const StrandSet> a,
                                           std::shared_ptr<const StrandSet> b,
                                           std::shared_ptr<const StrandSet> previous,
                                           std::shared_ptr<const StrandChanges> aChanges,
                                           std::shared_ptr<const StrandChanges> bChanges,
                                           bool ownsPrevious = false);

// A list record of these strands.
std::shared_ptr<const StrandChanges> listed(std::vector<uint32_t> strands);

// Whether strand i has bit for bit the same points in both sets.
bool samePoints(const StrandSet& a, const StrandSet& b, uint64_t i);

// One parameter as a node type's table gives it.
struct SpecRow {
    std::string name;
    ParamValue defaultValue;
    std::string description;
    std::string unit = {};
    std::optional<double> hardMin = {};
    std::optional<double> hardMax = {};
    std::optional<double> softMin = {};
    std::optional<double> softMax = {};
    bool advanced = false;
    bool animatable = true;
    std::vector<std::string> choices = {};
    ParamChannel channel = ParamChannel::none;
    ParamRule unitRule = {};
    std::string group = {};
    ParamRule showRule = {};
    bool worldDirection = false;
    bool channelOptional = false;
    bool colorField = false;
};

// Checks the registered type's own specifications against the rows, field by field, in order.
void expectParamSpecs(const std::string& type, const std::vector<SpecRow>& rows);
// The same for an operator not (yet) in the registry.
void expectParamSpecs(const Operator& op, const std::vector<SpecRow>& rows);

// Expects each component of `actual` within `tolerance` of `expected`, naming `what` on failure.
void expectNear(const Vec3f& actual, const Vec3f& expected, const std::string& what = "",
                float tolerance = 1e-5f);

// Sets the process's thread count for the scope, then goes back to the default pool.
class ThreadCountScope {
public:
    explicit ThreadCountScope(std::size_t threads);
    ~ThreadCountScope();
    ThreadCountScope(const ThreadCountScope&) = delete;
    ThreadCountScope& operator=(const ThreadCountScope&) = delete;
};

// The message of the exception `run` throws; empty when it throws none.
template <class Run>
std::string thrownMessage(Run&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace velloran::optest
