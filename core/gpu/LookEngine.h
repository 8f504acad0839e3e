#pragma once

#include "gpu/GuideWalk.h"
#include "gpu/LookBackend.h"
#include "gpu/LookBindings.h"
#include "gpu/LookTargets.h"
#include "gpu/LookTimings.h"
#include "gpu/NodeUploads.h"
#include "gpu/ProgramHeader.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
struct StrandChanges;
} // namespace velloran

namespace velloran::gpu {

struct LookCentersRun;
struct LookNode;
struct LookNodeInputs;
struct LookPlan;

// One timed interval of a run: the timestamps at start and end and the timing category.
struct TimingEntry {
    int32_t category = 0;
    uint64_t start = 0;
    uint64_t end = 0;
};

// The GPU executor of a planned chain. The non-virtual operations are written once against
// the virtual ones, which each backend implements; everything a kernel reads or writes lives
// in numbered buffer slots (gpu/LookSlots.h). An engine belongs to the thread that owns its
// device or context; failures throw std::runtime_error "GPU preview: ...".
class LookEngine {
public:
    LookEngine() = default;
    LookEngine(const LookEngine&) = delete;
    LookEngine& operator=(const LookEngine&) = delete;

    // --- The backend's operations, in slot order ---

    virtual ~LookEngine();
    virtual LookBackend backend() const = 0;
    // The device or context the engine was made on.
    virtual void* nativeDevice() const = 0;
    // Whether the engine can still run.
    virtual bool usable();
    // Whether all 64 kernels were restored ready-made, so that none needs compiling.
    virtual bool kernelsRestored() const;
    // Forgets the point texture and the uv-width buffer bindTargets bound.
    virtual void releaseTargets() = 0;
    // Blocks until the GPU has executed all submitted work.
    virtual void finish() = 0;
    // Bytes held in the engine's buffers and constant blocks.
    virtual uint64_t bufferBytes() const = 0;
    // Whether kernel 0 to 63 can be dispatched; `wait` blocks until its compile finished.
    // Throws the kernel's failure.
    virtual bool kernelReady(int kernel, bool wait);
    // A second engine on the same device sharing the compiled kernels, with its own buffers.
    virtual std::unique_ptr<LookEngine> createSibling() = 0;
    // The slot refers to the sibling's buffer in siblingSlot (no copy); throws "GPU preview: a
    // sibling's buffer to borrow is missing" when there is none.
    virtual void borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) = 0;
    // (Re)creates the slot's buffer with `bytes` bytes and fills it from data.
    virtual void upload(int slot, const void* data, uint64_t bytes, bool writable) = 0;
    // Overwrites part of an existing buffer.
    virtual void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) = 0;
    // The slot holds a writable buffer of at least `bytes` bytes (undefined contents when new).
    virtual void reserveBuffer(int slot, uint64_t bytes) = 0;
    virtual bool hasBuffer(int slot) const = 0;
    virtual void releaseBuffer(int slot) = 0;
    // Binds the viewport's buffers as the target slots; false when the engine's own buffers
    // of targetBytes take their place and publishTargets must copy them.
    virtual bool bindTargets(const LookTargets& targets, bool all, uint64_t targetBytes,
                             uint64_t uvBytes) = 0;
    virtual void publishTargets(bool all, uint64_t bytes) = 0;
    // GPU copy; nothing when bytes is 0.
    virtual void copyBuffer(int source, int destination, uint64_t bytes, uint64_t sourceOffset,
                            uint64_t destinationOffset) = 0;
    // Uploads count blocks of 256 bytes, block i read from blocks + i * stride.
    virtual void uploadConstants(const void* blocks, uint64_t count, uint64_t stride) = 0;
    // groupsX x groupsY groups (none when either is 0; bindings and barriers still apply).
    virtual void dispatch(int kernel, uint64_t block, const LookBindings& bindings,
                          uint32_t groupsX, uint32_t groupsY) = 0;
    // count dispatches, the i-th with block firstBlock + (i & 1).
    virtual void dispatchRepeated(int kernel, uint64_t firstBlock, const LookBindings& bindings,
                                  uint32_t groupsX, uint32_t groupsY, uint64_t count);
    // Saves the caller's compute bindings (the viewport shares the device or context).
    virtual bool saveState() = 0;
    // Records GPU timestamp index; indices from maxTimestamps on are ignored.
    virtual void timestamp(uint64_t index) = 0;
    virtual void restoreState(uint64_t timestampCount) = 0;
    // The written timestamps and ticks per second; false when not available yet (and !wait).
    virtual bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) = 0;
    // The first `bytes` bytes of the slot's buffer.
    virtual std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) = 0;

    // --- Written once for every backend ---

    // Puts the strands the CPU evaluated into slots 0, 2 and 8: only the changed runs of
    // points when the counts are the same and at most half the strands changed, else all.
    // `scalp` and `changes` may be null (the engine then compares by itself). True when it
    // uploaded or swapped strands; false for null strands or the very set already held.
    bool uploadStrands(std::shared_ptr<const StrandSet> newStrands, const ScalpMesh* scalp,
                       const StrandChanges* changes);
    // Rebuilds shownPoints from the held strands' "_preview" channel.
    void updateShownPoints();
    // Runs the plan on the uploaded strands and writes the targets: positions, and with `all`
    // normals, tangents and sides; the point texture and the uv-widths when the targets carry
    // them. Everything is checked while the commands are recorded, so a failed run throws
    // before anything is submitted and leaves the caller's GPU state untouched.
    void run(const LookPlan& plan, bool all, const LookTargets& targets);
    // Checks the planned nodes' inputs against the uploaded strands and uploads the strand
    // data, mapped values, field programs and node inputs that changed identity. Returns the
    // pass's milliseconds; throws "GPU preview: ..." on the first input that does not fit.
    double prepareInputs(const LookPlan& plan);
    // Runs a branch on the node's sibling engine (made on first use) and returns the sibling;
    // throws "GPU preview: a branch run on a sibling has no strands" without strands.
    LookEngine& runBranch(std::size_t nodeIndex, const LookCentersRun& branch);
    // A Merge's input b: runs it and borrows its points (and widths) into node buffers 0 (and 1);
    // the branch must cover the strands from inputCount on.
    void borrowMergeBranch(std::size_t nodeIndex, uint64_t inputCount,
                           const LookCentersRun& branch);
    // A Clump's centres branch: runs it and borrows its points and offsets into node buffers 6
    // and 7.
    void borrowCentresBranch(std::size_t nodeIndex, const LookCentersRun& branch);
    // Whether every kernel the plan needs is compiled; otherwise false and, when message is
    // given, "the GPU's kernels are compiling (<names>)". A failed compile throws.
    bool kernelsReady(const LookPlan& plan, std::string* message);
    // The last run's GPU times, read once from the timestamps (siblings' added); an invalid
    // record until they are available.
    LookTimings timings(bool wait);
    void setPointsMode(bool perPoint) { pointsMode = perPoint; }
    // Thread groups per dispatch dimension, clamped to [1, 65535].
    void setMaxGroups(uint64_t n);

    static constexpr uint64_t maxTimestamps = 53;

    // --- State (read by the application and the other engine operations) ---

    std::shared_ptr<const StrandSet> strands; // the uploaded strands
    uint64_t strandCount = 0;
    uint64_t pointCount = 0;
    uint64_t uniformCount = 0;         // the common point count, 0 when strands differ
    std::vector<uint32_t> shownPoints; // empty when every strand is shown
    uint64_t targetCount = 0;
    bool targetsBound = false;
    bool uvWidthsWritten = false;
    uint64_t uploadGeneration = 0;    // advanced by each full upload
    uint64_t shownUploaded = 0;       // uploadGeneration + 1 when slot 13 holds shownPoints
    std::vector<Vec3f> rootNormals;   // per strand the scalp normal at its root
    std::vector<uint8_t> rootOnScalp; // per strand 1 when its root lies on the scalp
    // Preparation state. The uploads clear strandDataSignature and fieldsStamp to force the
    // strand data and the mapped values to be uploaded again.
    double uploadedMegabytes = 0.0; // sent by the last preparation / 10^6
    // Milliseconds into the last preparation when the strand data, the mapped values and the
    // node inputs were done; the last mark is also the whole pass's time.
    double strandDataMs = 0.0;
    double mappedValuesMs = 0.0;
    double inputsCheckedMs = 0.0;
    double prepareMs = 0.0;
    double mappedMegabytes = 0.0; // the last mapped-values upload / 10^6
    std::vector<uint64_t> strandDataSignature;
    // The arrays the signature names, kept so that their addresses stay their identities.
    std::vector<std::shared_ptr<const void>> strandDataKept;
    std::vector<uint64_t> firstBlocks;         // per node its first strand-data block
    std::vector<uint32_t> fieldTable;          // per node six words: mode and offset of each slot
    uint64_t fieldsStamp = 0;                  // stamp of the mapped values uploaded; 0 none
    bool fieldPlaceholder = false;             // slot 4 holds only the placeholder word
    std::vector<ProgramHeader> programHeaders; // three per node
    std::vector<NodeUploads> nodeUploads;      // per node
    WalkReport walkReport;
    std::vector<std::unique_ptr<LookEngine>> nodeSiblings; // per planned node, may be empty
    int32_t resultSlot = -1;
    std::vector<float> rampWords;
    std::vector<TimingEntry> timingEntries;
    uint64_t timestampCount = 0;
    bool timingsPending = false;
    LookTimings lastTimings;
    int32_t lastRunSlot = -1;
    bool lastRunAll = false;
    bool lastRunMadeWidths = false;
    bool pointsMode = true;
    uint64_t maxGroups = 65535;
    uint64_t pointStrandsGeneration = 0;
    // Upload statistics.
    double lastUploadMs = 0.0;
    double lastUploadMegabytes = 0.0; // points (and offsets on a full upload) / 10^6
    bool lastUploadPartial = false;
    uint64_t lastUploadStrands = 0;
    uint64_t uploadCount = 0;

private:
    void uploadStrandData(const LookPlan& plan);
    void uploadMappedValues(const LookPlan& plan);
    void validateInputs(const LookPlan& plan);
    // RestoreLength, BlendNeighbors, Tangle and Flow: partner tables for the same strands.
    void validateStrandReferences(std::size_t nodeIndex, const LookNode& node,
                                  const LookNodeInputs* inputs);
    void uploadAll(const StrandSet& set, const ScalpMesh* scalp);
    uint64_t uploadRuns(const StrandSet& set, const std::vector<uint32_t>& changed);
};

} // namespace velloran::gpu
