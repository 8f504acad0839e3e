/*
 * Builds groom files for Reference tests and runs a Reference on them. A GroomFolder first
 * registers the probe operator, then its write methods wrap a one-node JSON graph in a groom file,
 * so a Reference to that path can reach the probe. The probe counts its evaluations in one
 * process-wide counter, which lets a test tell a fresh evaluation from a reused result. That
 * counter is not reset here, so compare readings taken before and after.
 */
#include "referenceFixtures.h"

#include "file/writeGroomFile.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <atomic>
#include <mutex>
#include <random>

namespace velloran::optest {

namespace {

std::atomic<int> evaluations{0};

class ReferenceProbeOp final : public Operator {
public:
    std::string typeName() const override { return "ReferenceProbe"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("timed", 0.0), ParamSpec("failFrom", 0.0)};
    }
    std::vector<std::string> graphInputsRead() const override { return {"scalp"}; }
    // Time enters the key only when "timed" is above 0; an untimed probe returns 0 at time 1 and
    // at time 2 alike, so time alone does not change its key.
    uint64_t contextHash(const EvalContext& context) const override {
        return params().getNumber("timed", 0.0) > 0.0 ? hashCombine(1, context.time) : 0;
    }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>&) override {
        // Counted ahead of the failure check, so an evaluation that throws counts too.
        ++evaluations;
        const double failFrom = params().getNumber("failFrom", 0.0);
        if (failFrom > 0.0 && context.time >= failFrom)
            throw GraphError("the probe fails from this time on");
        const ScalpMesh* scalp = context.scalp();
        auto strands = std::make_shared<StrandSet>();
        for (int32_t i = 0; i < 2; ++i) {
            const StrandRoot root{i, 0.25f, 0.25f};
            // The root is stored even without a scalp, so those strands still name triangles 0 and
            // 1 while starting at x = 0 and x = 1.
            const Vec3f p0 = scalp ? scalp->positionAt(root) : Vec3f{static_cast<float>(i), 0, 0};
            strands->addStrand(static_cast<uint64_t>(10 + i),
                               {p0, p0 + Vec3f{0, -0.5f, 0}, p0 + Vec3f{0, -1.0f, 0}}, {}, root);
        }
        return PortValue{std::shared_ptr<const StrandSet>(std::move(strands))};
    }
};

void writeGroom(const std::string& path, std::string graph, std::shared_ptr<ScalpMesh> scalp) {
    GroomFile groom;
    groom.graph = std::move(graph);
    groom.scalp = std::move(scalp);
    writeGroomFile(path, groom);
}

// Both arguments are pasted in unescaped, so params must already be the text of a complete JSON
// object.
std::string oneNodeGraph(const std::string& type, const std::string& params) {
    return R"({"nodes":[{"name":"n","type":")" + type + R"(","params":)" + params +
           R"(}],"connections":[],"output":"n"})";
}

} // namespace

void registerReferenceProbe() {
    // Each GroomFolder calls this, and the flag keeps a second folder from adding the type again.
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry::instance().add("ReferenceProbe", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<ReferenceProbeOp>(); });
    });
}

int probeEvaluations() { return evaluations.load(); }

GroomFolder::GroomFolder() {
    registerReferenceProbe();
    std::random_device random;
    // Two random numbers keep the folders of parallel runs apart, since create_directories accepts
    // a folder that already exists.
    folder_ = std::filesystem::temp_directory_path() /
              ("velloran-reference-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
}

GroomFolder::~GroomFolder() {
    // With an error_code a failed removal is reported, not thrown; an exception leaving the
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string GroomFolder::path(const std::string& name) const { return (folder_ / name).string(); }

std::string GroomFolder::writeProbe(const std::string& name, std::shared_ptr<ScalpMesh> scalp,
                                    bool timed) const {
    writeGroom(path(name),
               oneNodeGraph("ReferenceProbe", timed ? R"({"timed":1})" : R"({"timed":0})"),
               std::move(scalp));
    return path(name);
}

std::string GroomFolder::writeFailingProbe(const std::string& name, double failFrom) const {
    // to_string writes six decimals: 0.5 becomes 0.500000, but 0.0000001 becomes 0.000000, which
    // the probe takes as never failing.
    writeGroom(path(name),
               oneNodeGraph("ReferenceProbe",
                            R"({"timed":1,"failFrom":)" + std::to_string(failFrom) + "}"),
               {});
    return path(name);
}

std::string GroomFolder::writeReference(const std::string& name, const std::string& target) const {
    writeGroom(path(name), oneNodeGraph("Reference", R"({"path":")" + target + R"("})"), {});
    return path(name);
}

std::vector<PortValue> evaluateReference(const std::string& path, const std::string& bind,
                                         const EvalContext& context,
                                         const std::vector<PortValue>& inputs) {
    const std::unique_ptr<Operator> op =
        makeOperator("Reference", {{"path", path}, {"bind", bind}});
    // Evaluation takes a mutable context, so it works on a copy and the caller's object stays as
    // passed.
    EvalContext copy = context;
    return op->evaluateAll(copy, inputs);
}

} // namespace velloran::optest
