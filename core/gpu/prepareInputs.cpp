/*
 * Brings the engine's input buffers up to date for one plan: the strand data table, then either a
 * zero placeholder or the sampled mapped values with their field programs, and a validation at the
 * end. Uploads are skipped when a signature, stamp or table kept from an earlier call shows that
 * the buffer already holds the same content. The members that describe the buffers, such as
 * fieldTable, fieldsStamp and programHeaders, therefore have to change together with the uploads.
 * LookEngine::run calls prepareInputs before it starts recording, because recording reads
 * programHeaders.
 */
#include "gpu/FieldProgram.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpu/StrandData.h"
#include "gpu/detail/failPreview.h"
#include "gpu/detail/millisecondsSince.h"
#include "gpu/detail/nodeCounts.h"
#include "strands/StrandSet.h"

#include <bit>
#include <chrono>
#include <stdexcept>

namespace velloran::gpu {

namespace {

using detail::millisecondsSince;

// programHeaders is indexed with this stride: slot 1 of node 2 is entry 3 * 2 + 1 = 7.
constexpr std::size_t slotsPerNode = 3;
// Two words per slot, the mode and then the offset of its values. Slot 1 of node 2 takes words 6 *
// 2 + 2 * 1 = 14 and 15.
constexpr std::size_t tableWordsPerNode = 6;
constexpr uint32_t liftMeasure = 4;

// An address tells two objects apart only while both are alive, so whoever stores the result must
// also keep the object.
uint64_t identityOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

bool readsLift(const FieldProgram& program) {
    for (const FieldInstruction& instruction : program.code) {
        if (instruction.op == static_cast<uint32_t>(FieldOp::Shape) &&
            instruction.code == liftMeasure)
            return true;
    }
    return false;
}

// Appends the program's code, per-strand inputs and previewed strands to the program words and
// returns where they went.
ProgramHeader appendProgram(const FieldProgram& program, std::vector<uint32_t>& words) {
    // Each offset counts words and is taken just before its part is appended, so the programs of
    // many slots can share one buffer. With 10 words already there, 3 instructions of 4 words and
    // 8 inputs, codeOffset is 10, inputsOffset 22 and previewedOffset 30.
    ProgramHeader header;
    header.active = true;
    header.codeOffset = static_cast<uint32_t>(words.size());
    header.codeCount = static_cast<uint32_t>(program.code.size());
    for (const FieldInstruction& instruction : program.code)
        words.insert(words.end(),
                     {instruction.op, instruction.code, instruction.constant, instruction.operand});
    header.inputsOffset = static_cast<uint32_t>(words.size());
    header.inputCount = program.inputCount;
    // The bits of the float are stored, not its rounded value: 1.0f becomes 0x3F800000.
    for (const float input : program.inputs)
        words.push_back(std::bit_cast<uint32_t>(input));
    header.previewedOffset = static_cast<uint32_t>(words.size());
    header.previewedCount = static_cast<uint32_t>(program.previewed.size());
    words.insert(words.end(), program.previewed.begin(), program.previewed.end());
    header.stackDepth = program.stackDepth;
    header.readsShape = program.readsShape;
    header.readsLongest = program.readsLongest;
    header.readsSource = program.readsSource;
    header.readsLift = readsLift(program);
    header.low = program.low;
    header.high = program.high;
    return header;
}

} // namespace

double LookEngine::prepareInputs(const LookPlan& plan) {
    const auto started = std::chrono::steady_clock::now();
    if (!strands)
        detail::failPreview("no strands uploaded");
    uploadedMegabytes = 0.0;
    const std::size_t nodes = plan.nodes.size();
    if (nodes > static_cast<std::size_t>(slot::maxNodes))
        detail::failPreview("more nodes than it runs");
    // No fields at all means that nothing is mapped. Otherwise uploadMappedValues indexes one
    // entry per node, so the two sizes must agree.
    if (!plan.mapped.fields.empty() && plan.mapped.fields.size() != nodes)
        detail::failPreview("mapped values read for another chain");
    uploadStrandData(plan);
    // The times are cumulative, all measured from the start of the call: mappedValuesMs includes
    // strandDataMs, and prepareMs is the whole.
    strandDataMs = millisecondsSince(started);
    if (plan.mapped.fields.empty()) {
        // The placeholder is kept only while the table is all zeros: a table left by mapped
        // values of an earlier plan would send its modes to kernels reading the placeholder.
        const std::vector<uint32_t> zeros(tableWordsPerNode * nodes, 0);
        if (fieldTable != zeros || fieldsStamp != 0 || !fieldPlaceholder ||
            !hasBuffer(slot::fields)) {
            fieldTable = zeros;
            const uint32_t zero = 0;
            upload(slot::fields, &zero, sizeof(zero), false);
            uploadedMegabytes += sizeof(zero) / 1e6;
            fieldsStamp = 0;
            fieldPlaceholder = true;
        }
        // Needed even when the placeholder is kept: startRecording scans the headers and would
        // reserve the influence buffer for programs of an earlier plan.
        programHeaders.clear();
    } else {
        uploadMappedValues(plan);
    }
    mappedValuesMs = millisecondsSince(started);
    validateInputs(plan);
    inputsCheckedMs = millisecondsSince(started);
    prepareMs = inputsCheckedMs;
    return prepareMs;
}

void LookEngine::uploadStrandData(const LookPlan& plan) {
    // The signature is uploadGeneration and then four words per node, so 9 words for two nodes. A
    // new generation alone is enough to rebuild the table.
    std::vector<uint64_t> signature{uploadGeneration};
    std::vector<std::shared_ptr<const void>> kept;
    std::vector<StrandDataNode> nodes(plan.nodes.size());
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const LookNode& node = plan.nodes[i];
        const InterpolateInputs* interpolate =
            i < plan.inputs.size() ? plan.inputs[i].interpolate.get() : nullptr;
        nodes[i].kind = node.kind;
        nodes[i].seed = node.seed;
        if (interpolate) {
            nodes[i].interpolateNormals = interpolate->rootNormals.get();
            nodes[i].interpolateCursors = interpolate->cursors.get();
            // Shared ownership keeps these arrays alive as long as their addresses stand in the
            // signature. Without it a new array could land at a freed address and pass for the old
            // one.
            kept.push_back(interpolate->rootNormals);
            kept.push_back(interpolate->cursors);
        }
        signature.insert(signature.end(),
                         {node.kind, node.seed, identityOf(nodes[i].interpolateNormals),
                          identityOf(nodes[i].interpolateCursors)});
    }
    if (signature == strandDataSignature)
        return;
    const StrandDataLayout layout = strandDataLayout(nodes);
    const std::vector<uint32_t> table =
        fillStrandData(strands->ids.get(), rootNormals, rootOnScalp, nodes, layout);
    upload(slot::strandData, table.data(), 4 * table.size(), false);
    uploadedMegabytes += 4.0 * static_cast<double>(table.size()) / 1e6;
    // The signature is stored only after the upload, so an upload that throws leaves the old one
    // and the next call tries again.
    firstBlocks = layout.firstBlocks;
    strandDataSignature = std::move(signature);
    strandDataKept = std::move(kept);
}

void LookEngine::uploadMappedValues(const LookPlan& plan) {
    const MappedValues& mapped = plan.mapped;
    const std::size_t nodes = plan.nodes.size();
    // Stamp 0 does not count as a match, and neither does a table made for another number of
    // nodes. The placeholder path of prepareInputs sets fieldsStamp to 0, which forces the headers
    // it cleared to be built again here.
    if (mapped.stamp != 0 && mapped.stamp == fieldsStamp &&
        fieldTable.size() == tableWordsPerNode * nodes)
        return;
    const double before = uploadedMegabytes;
    programHeaders.assign(slotsPerNode * nodes, ProgramHeader{});
    std::vector<uint32_t> table(tableWordsPerNode * nodes, 0);
    std::vector<float> values;
    std::vector<uint32_t> programWords;
    for (std::size_t i = 0; i < nodes; ++i) {
        const detail::NodeCounts counts = detail::nodeCounts(*this, plan.nodes[i]);
        for (std::size_t j = 0; j < slotsPerNode; ++j) {
            const MappedParam& param = mapped.fields[i].slots[j];
            // For 100 strands with 800 points, mode 2 needs 800 values, mode 1 needs 100 and mode
            // 0 none.
            const uint64_t expected = param.mode == 2   ? counts.points
                                      : param.mode == 1 ? counts.strands
                                                        : 0;
            const std::size_t given = param.values ? param.values->size() : 0;
            if (given != expected)
                detail::failPreview("mapped values read from other strands than the base");
            // The offset is where this slot's values will start. If the first slot adds 100 values
            // and the second 800, the three offsets are 0, 100 and 900.
            table[tableWordsPerNode * i + 2 * j] = param.mode;
            table[tableWordsPerNode * i + 2 * j + 1] = static_cast<uint32_t>(values.size());
            // A slot with a tieStep keeps its mode in the table but adds no values, so the slot
            // after it gets the same offset.
            if (param.tieStep == -1 && param.values)
                values.insert(values.end(), param.values->begin(), param.values->end());
            if (!param.program)
                continue;
            const FieldProgram& program = *param.program;
            // Programs run on per-strand params only, with inputCount floats for each strand: 100
            // strands and 3 inputs need 300.
            if (param.mode != 1 ||
                program.inputs.size() != counts.strands * uint64_t{program.inputCount})
                detail::failPreview(
                    "a mapped param's program read from other strands than the base");
            programHeaders[slotsPerNode * i + j] = appendProgram(program, programWords);
        }
    }
    if (!programWords.empty()) {
        upload(slot::fieldPrograms, programWords.data(), 4 * programWords.size(), false);
        uploadedMegabytes += 4.0 * static_cast<double>(programWords.size()) / 1e6;
    }
    // With no values and the same table, the placeholder in the buffer still serves, and only the
    // stamp has to move on.
    if (values.empty() && table == fieldTable && fieldPlaceholder && hasBuffer(slot::fields)) {
        fieldsStamp = mapped.stamp;
        mappedMegabytes = uploadedMegabytes - before;
        return;
    }
    // Recorded before the dummy value is pushed, as values is not empty afterwards. The dummy
    // gives the upload at least one word.
    fieldPlaceholder = values.empty();
    if (values.empty())
        values.push_back(0.0f);
    upload(slot::fields, values.data(), 4 * values.size(), true);
    uploadedMegabytes += 4.0 * static_cast<double>(values.size()) / 1e6;
    fieldTable = std::move(table);
    fieldsStamp = mapped.stamp;
    mappedMegabytes = uploadedMegabytes - before;
}

} // namespace velloran::gpu
