/*
 * Checks the inputs of a look plan's nodes against the strands they are meant for and uploads what
 * the GPU does not hold yet. validateInputs walks the nodes in order, clears the record and
 * buffers of a node whose kind changed, and passes it to the validator of its kind. A validator
 * typically checks array sizes, stops through failPreview on a mismatch, and compares addresses
 * with those in the node's NodeUploads to avoid sending an array again. The record also holds
 * owning pointers, because a compared address means something only while its array lives.
 */
#include "gpu/ClumpInputs.h"
#include "gpu/CollideInputs.h"
#include "gpu/CurlInputs.h"
#include "gpu/FlowInputs.h"
#include "gpu/HairGridInputs.h"
#include "gpu/InterpolateUploads.h"
#include "gpu/JiggleInputs.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpu/MeshCutInputs.h"
#include "gpu/PartInputs.h"
#include "gpu/PartnerInputs.h"
#include "gpu/RootInputs.h"
#include "gpu/TieInputs.h"
#include "gpu/detail/failPreview.h"
#include "gpu/detail/nodeCounts.h"
#include "operators/BlendNeighborsSearch.h"
#include "simulation/HairGridGpuInputs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <stdexcept>

namespace velloran::gpu {

namespace {

using Words = std::span<const uint32_t>;

constexpr std::array<uint32_t, 1> zeroWord{0};
constexpr std::array<uint32_t, 2> twoZeros{};
// The longer fallbacks are one whole record of the array they stand in for: four words where an
// array has 4 * n, twelve for Flow's 12 * n.
constexpr std::array<uint32_t, 4> fourZeros{};
constexpr std::array<uint32_t, 12> twelveZeros{};
constexpr std::array<uint32_t, 4> noPartnerRecord{0xFFFFFFFFu, 0, 0, 0};

// Each curve point takes three words, so a centre's curve fills 96 words, the 96C of the clump
// table.
constexpr uint64_t clumpCurvePoints = 32;
constexpr uint64_t clumpTableWords = 392;
constexpr uint64_t maxGridBlocks = uint64_t{1} << 26;
constexpr uint64_t maxGridBytes = uint64_t{1} << 30;

template <class T>
std::size_t sizeOf(const std::shared_ptr<const std::vector<T>>& array) {
    // An absent array counts as empty, so it passes a size check only where zero entries are
    // expected.
    return array ? array->size() : 0;
}

// Every upload of the pass is counted in its megabytes.
void send(LookEngine& engine, int slot, const void* data, uint64_t bytes, bool writable = false) {
    engine.upload(slot, data, bytes, writable);
    engine.uploadedMegabytes += static_cast<double>(bytes) / 1e6;
}

// An absent or empty array sends `fallback`, so that the buffer exists.
template <class T>
void sendArray(LookEngine& engine, int slot, const std::vector<T>* array, Words fallback,
               bool writable = false) {
    if (array && !array->empty())
        send(engine, slot, array->data(), sizeof(T) * array->size(), writable);
    else
        send(engine, slot, fallback.data(), 4 * fallback.size(), writable);
}

// Uploads the array unless it is the one last sent there and the buffer still exists (with
// `identityOnly`, unless it is the one last sent there).
template <class T>
void refresh(LookEngine& engine, int slot, const void*& source,
             const std::shared_ptr<const std::vector<T>>& array, Words fallback = zeroWord,
             bool identityOnly = false) {
    // A null array equals the null source of a fresh record; the buffer test then still gets the
    // fallback sent, whereas `identityOnly` returns without one. The caller must keep the array
    // alive for as long as `source` holds its address.
    if (source == array.get() && (identityOnly || engine.hasBuffer(slot)))
        return;
    sendArray(engine, slot, array.get(), fallback);
    source = array.get();
}

// k runs from 0 to 7, the eight buffers validateInputs releases when a node changes kind.
int nodeBuffer(std::size_t i, int k) { return slot::nodeBuffer(static_cast<int>(i), k); }

// A flag is a signed number stored in an unsigned word: 5 gives 5, while 0xFFFFFFFF is -1 and
// gives 0.
uint64_t countOf(uint32_t flag) { return static_cast<int32_t>(flag) < 0 ? 0 : uint64_t{flag}; }

// Words [0, 96C) the centres' curves (zero without), [384C, 388C) the normals as (x, y, z, 0),
// [388C, 392C) the variation; the centre kernels fill the rest.
std::vector<float> clumpTable(const ClumpInputs& c) {
    const uint64_t count = c.centerCount;
    // For two centres the table has 784 words: curves from 0, normals from 768 and variation from
    // 776. The zero fill also supplies the fourth word of each normal.
    std::vector<float> table(clumpTableWords * count, 0.0f);
    if (c.centerCurves) {
        // The size is not tested here; validateClump has already made sure of 32 points per
        // centre, so the curves end exactly at word 96C.
        for (std::size_t p = 0; p < c.centerCurves->size(); ++p) {
            const Vec3f& v = (*c.centerCurves)[p];
            table[3 * p] = v.x;
            table[3 * p + 1] = v.y;
            table[3 * p + 2] = v.z;
        }
    }
    for (uint64_t k = 0; k < count; ++k) {
        const Vec3f& n = (*c.centerNormals)[k];
        table[384 * count + 4 * k] = n.x;
        table[384 * count + 4 * k + 1] = n.y;
        table[384 * count + 4 * k + 2] = n.z;
    }
    std::copy(c.variation->begin(), c.variation->end(), table.begin() + 388 * count);
    return table;
}

// Handles two forms of input: centres with finished curves, or centres chosen among the strands,
// whose curves are left zero in the table. source1 holds the address of whichever array is in use,
// so going from one form to the other sends the table again.
void validateClump(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const ClumpInputs* c = inputs ? inputs->clump.get() : nullptr;
    if (!c || sizeOf(c->centerOfStrand) != n)
        detail::failPreview("Clump's centers are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    // Holding the record keeps its arrays alive, so a later array cannot turn up at an address
    // stored below and pass for one already sent. The code from here on relies on failPreview not
    // returning, since `c` may have been null above.
    up.keep = inputs->clump;
    refresh(engine, nodeBuffer(i, 0), up.source0, c->centerOfStrand, zeroWord, true);
    const uint64_t count = c->centerCount;
    // Word positions in the table, the end of the curves and the start of the variation: 192 and
    // 776 for two centres.
    up.auxWord1 = static_cast<uint32_t>(96 * count);
    up.auxWord2 = static_cast<uint32_t>(388 * count);
    if (sizeOf(c->centerNormals) != count)
        detail::failPreview("Clump's centers' normals missing");
    if (sizeOf(c->variation) != 4 * count)
        detail::failPreview("Clump's variation missing");
    const int table = nodeBuffer(i, 1);
    if (c->centerCurves) {
        if (up.source1 != c->centerCurves.get() || !engine.hasBuffer(table)) {
            if (c->centerCurves->size() != clumpCurvePoints * count)
                detail::failPreview("Clump's centers do not match its curves");
            const std::vector<float> words = clumpTable(*c);
            sendArray(engine, table, &words, zeroWord, true);
            up.source1 = c->centerCurves.get();
            // The table just sent has zeros in the parts the centre kernels fill, so their earlier
            // results are gone and must be made again.
            up.centresReady = false;
        }
    } else {
        if (sizeOf(c->chosenCenters) != count)
            detail::failPreview("Clump's centers chosen missing");
        // The table and the chosen centres are sent together, because a new choice of centres
        // makes the old table's contents stale.
        if (up.source1 != c->chosenCenters.get()) {
            const std::vector<float> words = clumpTable(*c);
            sendArray(engine, table, &words, zeroWord, true);
            sendArray(engine, nodeBuffer(i, 2), c->chosenCenters.get(), zeroWord);
            up.source1 = c->chosenCenters.get();
            up.centresReady = false;
        }
        if (c->centersRun)
            engine.borrowCentresBranch(i, *c->centersRun);
        // Buffer 5 gets 384 bytes, or 96 words, per centre. The minimum of 4 bytes keeps the
        // reservation from being empty when there are no centres.
        if (c->shareTable && up.source4 != c->shareTable.get()) {
            sendArray(engine, nodeBuffer(i, 4), c->shareTable.get(), zeroWord);
            engine.reserveBuffer(nodeBuffer(i, 5), std::max<uint64_t>(4, 384 * count));
            up.source4 = c->shareTable.get();
        }
    }
    // Only a share table node buffer 4 still holds keeps an identity to compare: the record
    // that held an earlier one may be gone, and its address taken by a new table.
    if (c->centerCurves || !c->shareTable)
        up.source4 = nullptr;
    // A table sent above already contains the variation, so this matters when only the variation
    // is new: it then overwrites 16 bytes per centre and leaves the centres' results valid. For
    // two centres that is 32 bytes from byte 3104.
    if (up.source2 != c->variation.get()) {
        if (!c->variation->empty()) {
            const uint64_t bytes = 4 * c->variation->size();
            engine.updateBuffer(table, 4 * 388 * count, c->variation->data(), bytes);
            engine.uploadedMegabytes += static_cast<double>(bytes) / 1e6;
        }
        up.source2 = c->variation.get();
    }
}

void validateCurl(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const CurlInputs* k = inputs ? inputs->curl.get() : nullptr;
    if (!k || sizeOf(k->clumpOfStrand) != n || !k->clumpMembers || !k->clumpData)
        detail::failPreview("Curl's clumps are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->curl;
    refresh(engine, nodeBuffer(i, 0), up.source0, k->clumpOfStrand, zeroWord, true);
    // clumpCount is looked at only here, so a changed count must come with a new clumpMembers
    // array or buffer 3 keeps its former size. Ten clumps reserve 23040 bytes.
    if (up.source1 != k->clumpMembers.get()) {
        sendArray(engine, nodeBuffer(i, 1), k->clumpMembers.get(), zeroWord);
        engine.reserveBuffer(nodeBuffer(i, 3), std::max<uint64_t>(4, 2304 * k->clumpCount));
        up.source1 = k->clumpMembers.get();
    }
    refresh(engine, nodeBuffer(i, 2), up.source2, k->clumpData, zeroWord, true);
}

void validatePart(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const PartInputs* p = inputs ? inputs->part.get() : nullptr;
    if (!p || sizeOf(p->sides) != 4 * n)
        detail::failPreview("Part's sides are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->part;
    refresh(engine, nodeBuffer(i, 0), up.source0, p->sides, zeroWord, true);
}

// Takes no field, one or two, and sends them as a single buffer. The sizes do not depend on the
// strands, so no count is needed.
void validateCollide(LookEngine& engine, std::size_t i, const LookNodeInputs* inputs) {
    const CollideInputs* c = inputs ? inputs->collide.get() : nullptr;
    if (!c || c->fields.size() > 2)
        detail::failPreview("Collide's fields missing");
    for (const auto& field : c->fields) {
        if (!field || field->empty())
            detail::failPreview("Collide's fields missing");
    }
    const std::size_t count = c->fields.size();
    const std::shared_ptr<const std::vector<uint32_t>> none;
    const auto& first = count > 0 ? c->fields[0] : none;
    const auto& second = count > 1 ? c->fields[1] : none;
    NodeUploads& up = engine.nodeUploads[i];
    const int buffer = nodeBuffer(i, 0);
    if (up.source0 == first.get() && up.source1 == second.get() && engine.hasBuffer(buffer))
        return;
    // auxWord0 is the word where the second field starts, and stays 0 without one. Fields of 500
    // and 300 words make a buffer of 800, with auxWord0 500 and auxWord1 2.
    up.auxWord0 = 0;
    up.auxWord1 = static_cast<uint32_t>(count);
    if (second) {
        std::vector<uint32_t> words(*first);
        words.insert(words.end(), second->begin(), second->end());
        sendArray(engine, buffer, &words, zeroWord);
        up.auxWord0 = static_cast<uint32_t>(first->size());
    } else {
        sendArray(engine, buffer, first.get(), zeroWord);
    }
    up.source0 = first.get();
    up.source1 = second.get();
    // Each field is owned separately, since the addresses compared are those of the fields and not
    // of the record around them.
    up.keepA = first;
    up.keep = second;
}

// Reserved blocks per axis: the CPU grid's count with half again and four to spare, so that
// strands moved by the drag still fit; rounded up, a one-block axis reserves six.
uint32_t reservedBlocks(int64_t blocks) {
    // Ten blocks reserve 10 + 5 + 4 = 19. A count of zero or less is treated as one block.
    const uint64_t d = static_cast<uint64_t>(std::max<int64_t>(1, blocks));
    return static_cast<uint32_t>(d + (d + 1) / 2 + 4);
}

void validateHairGrid(LookEngine& engine, std::size_t i, const LookNode& node,
                      const detail::NodeCounts& counts, const LookNodeInputs* inputs) {
    const HairGridInputs* grid = inputs ? inputs->hairGrid.get() : nullptr;
    if (!grid || !grid->layout)
        detail::failPreview("the hair grid's layout missing");
    const HairGridLayout& layout = *grid->layout;
    NodeUploads& up = engine.nodeUploads[i];
    if (up.source0 != &layout || !engine.hasBuffer(nodeBuffer(i, 0))) {
        const std::vector<int32_t>& segments = layout.segments;
        // Segments come as pairs of point and strand. A segment needs the point after its own as
        // well, hence point + 1. Going through uint32_t turns a negative entry into a huge number,
        // so the same two tests reject it, and the 64-bit sum cannot wrap.
        for (std::size_t k = 0; k + 1 < segments.size(); k += 2) {
            const uint64_t point = static_cast<uint32_t>(segments[k]);
            const uint64_t strand = static_cast<uint32_t>(segments[k + 1]);
            if (strand >= counts.strands || point + 1 >= counts.points)
                detail::failPreview("the hair grid's strands are other strands");
        }
        sendArray(engine, nodeBuffer(i, 0), &segments, twoZeros);
        up.source0 = &layout;
        up.keep = grid->layout;
    }
    const std::shared_ptr<const std::vector<uint32_t>>& bands = layout.floorBandCells;
    // The band cells and the floor share buffer 4, so a change of either rebuilds both parts.
    if (up.source1 != grid->floor.get() || up.keepA != bands ||
        !engine.hasBuffer(nodeBuffer(i, 4))) {
        std::vector<uint32_t> words;
        if (bands)
            words = *bands;
        // The word where the floor starts, behind the band cells: 40 cells give 40. With a floor
        // but no bands it is 0, which is why a missing floor is marked by -1.
        up.gridSplit = grid->floor ? static_cast<int32_t>(words.size()) : -1;
        if (grid->floor)
            words.insert(words.end(), grid->floor->begin(), grid->floor->end());
        sendArray(engine, nodeBuffer(i, 4), &words, zeroWord);
        up.source1 = grid->floor.get();
        up.keepA = bands;
        up.keepB = grid->floor;
    }
    up.gridX = reservedBlocks(layout.blockDims[0]);
    up.gridY = reservedBlocks(layout.blockDims[1]);
    up.gridZ = reservedBlocks(layout.blockDims[2]);
    // Widened before multiplying, since 2000 blocks on each axis already exceed 32 bits.
    const uint64_t blocks = uint64_t{up.gridX} * up.gridY * up.gridZ;
    // Room for twice the CPU grid's occupied blocks and 256 more, but never above the whole grid.
    // With 19 blocks per axis and a blockCount of 300 that is 856 of 6859. The narrowing cast
    // could only lose bits for a grid that the limit on `blocks` below refuses anyway.
    up.gridActive = static_cast<uint32_t>(std::min<uint64_t>(2 * layout.blockCount + 256, blocks));
    const uint64_t perActive = node.kind == kindNumber(LookKind::Static) ? 2560 : 6144;
    // The byte limit of 2^30 allows 419430 active blocks for Static and 174762 for SelfCollide.
    if (blocks > maxGridBlocks || up.gridActive * perActive > maxGridBytes)
        detail::failPreview("the hair grid is too large for the GPU");
}

void validateTie(LookEngine& engine, const LookPlan& plan, std::size_t i,
                 const detail::NodeCounts& counts, const LookNodeInputs* inputs) {
    const TieInputs* t = inputs ? inputs->tie.get() : nullptr;
    if (!t || sizeOf(t->startTriangles) != counts.strands || !t->strands)
        detail::failPreview("Tie's inputs are for other strands");
    if (t->tailValues && t->tailValues->size() != counts.points)
        detail::failPreview("Tie's channel is for other strands");
    const int64_t source = t->tailSource;
    // The range is tested before plan.nodes is indexed. The source must come earlier in the plan:
    // for node 3, only 0, 1 or 2 can qualify, and -1 means that no node supplies the channel.
    if (source != -1 && (source < 0 || source >= static_cast<int64_t>(i) ||
                         plan.nodes[source].kind != kindNumber(LookKind::Tie)))
        detail::failPreview("Tie's channel from a node that is no Tie before it");
    NodeUploads& up = engine.nodeUploads[i];
    refresh(engine, nodeBuffer(i, 0), up.source0, t->scalpField);
    if (up.source1 != t->startTriangles.get() || up.source2 != t->strands.get()) {
        // Start triangles and strands go into one buffer. auxWord1 is both the length of the first
        // part and the start of the second, and auxWord2 is the length of the second.
        std::vector<int32_t> words(*t->startTriangles);
        words.insert(words.end(), t->strands->begin(), t->strands->end());
        sendArray(engine, nodeBuffer(i, 1), &words, zeroWord);
        up.auxWord1 = static_cast<uint32_t>(counts.strands);
        up.auxWord2 = static_cast<uint32_t>(t->strands->size());
        up.source1 = t->startTriangles.get();
        up.source2 = t->strands.get();
    }
    // The input's own channel is sent only when no earlier node supplies it.
    if (source == -1 && t->tailValues) {
        if (up.source4 != t->tailValues.get()) {
            sendArray(engine, nodeBuffer(i, 5), t->tailValues.get(), zeroWord, true);
            up.source4 = t->tailValues.get();
        }
    } else {
        // As for Clump's share table: only a channel in use keeps its identity.
        up.source4 = nullptr;
    }
    up.keep = inputs->tie;
}

// Shared by Bend, Direction, Transform and Displace, which need the same frame of rootFrameWords
// entries for each strand.
void validateRoots(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const RootInputs* r = inputs ? inputs->root.get() : nullptr;
    if (!r || sizeOf(r->frames) != rootFrameWords * n)
        detail::failPreview("a shaper's roots are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->root;
    refresh(engine, nodeBuffer(i, 0), up.source0, r->frames);
}

void validateTwist(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const TwistInputs* t = inputs ? inputs->twist.get() : nullptr;
    if (!t || sizeOf(t->strandAxes) != 4 * n || (!t->axes && !t->clumpMembers))
        detail::failPreview("Twist's axes are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->twist;
    refresh(engine, nodeBuffer(i, 0), up.source0, t->strandAxes, noPartnerRecord);
    // source1 remembers the address of whichever array supplies the axes, so switching between
    // given axes and clump members counts as a change.
    const void* axes = t->axes ? static_cast<const void*>(t->axes.get()) : t->clumpMembers.get();
    if (axes == up.source1 && engine.hasBuffer(nodeBuffer(i, 1)))
        return;
    if (t->axes) {
        sendArray(engine, nodeBuffer(i, 1), t->axes.get(), zeroWord);
        // Given axes need no clump members, so a buffer left from the other form is released.
        engine.releaseBuffer(nodeBuffer(i, 2));
        up.keepA = t->axes;
    } else {
        // Here buffer 1 is only reserved, with 388 bytes per axis, and the members are sent to
        // buffer 2. A negative count is treated as zero and reserves 4 bytes.
        const uint64_t count = static_cast<uint64_t>(std::max<int64_t>(0, t->axisCount));
        engine.reserveBuffer(nodeBuffer(i, 1), count == 0 ? 4 : 388 * count);
        sendArray(engine, nodeBuffer(i, 2), t->clumpMembers.get(), zeroWord);
        up.keepA = t->clumpMembers;
    }
    up.source1 = axes;
}

void validateRestore(LookEngine& engine, std::size_t i, const detail::NodeCounts& counts,
                     const LookNodeInputs* inputs) {
    const RestoreInputs* r = inputs ? inputs->restore.get() : nullptr;
    if (!r || sizeOf(r->restLengths) != counts.points ||
        sizeOf(r->firstSegments) != 4 * counts.strands)
        detail::failPreview("RestoreLength's reference is for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    // The address of restLengths stands for both arrays, so new first segments must arrive with a
    // new restLengths array. On this early return the record kept earlier goes on owning the
    // address compared.
    if (up.source0 == r->restLengths.get() && engine.hasBuffer(nodeBuffer(i, 0)))
        return;
    sendArray(engine, nodeBuffer(i, 0), r->restLengths.get(), zeroWord);
    sendArray(engine, nodeBuffer(i, 1), r->firstSegments.get(), fourZeros);
    up.source0 = r->restLengths.get();
    up.source1 = r->firstSegments.get();
    up.keep = inputs->restore;
}

// Per strand (word of its first neighbour pair, neighbour count), then per neighbour
// (strand, weight bits), and one word to spare.
void validateNeighbours(LookEngine& engine, std::size_t i, uint64_t n,
                        const LookNodeInputs* inputs) {
    const BlendNeighborsState* b = inputs ? inputs->blendNeighbors.get() : nullptr;
    // The size test on `offsets` comes first and guarantees at least one entry, so back() is valid
    // even with no strands.
    if (!b || b->offsets.size() != n + 1 || b->rootNormals.size() != n ||
        b->weights.size() != b->neighbours.size() || b->offsets.back() != b->neighbours.size())
        detail::failPreview("BlendNeighbors' neighbours are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    if (up.source0 == b && engine.hasBuffer(nodeBuffer(i, 0)))
        return;
    const uint64_t neighbours = b->neighbours.size();
    std::vector<uint32_t> words(2 * (n + neighbours) + 1, 0);
    for (uint64_t s = 0; s < n; ++s) {
        // Pairs follow the n strand entries. With 3 strands and offsets {0, 2, 2, 5}, strand 0
        // gets word 6 and count 2, strand 1 word 10 and count 0, and strand 2 word 10 and count 3;
        // the last pair fills words 14 and 15, and word 16 is the spare.
        words[2 * s] = static_cast<uint32_t>(2 * (b->offsets[s] + n));
        words[2 * s + 1] = b->offsets[s + 1] - b->offsets[s];
    }
    for (uint64_t e = 0; e < neighbours; ++e) {
        // Fails before either buffer is sent, so the node's earlier uploads and record stay as
        // they were.
        if (b->neighbours[e] >= n)
            detail::failPreview("BlendNeighbors' neighbours are other strands");
        words[2 * (n + e)] = b->neighbours[e];
        // The buffer holds integers, so the weight's bits are stored unchanged and not converted
        // to a whole number.
        words[2 * (n + e) + 1] = std::bit_cast<uint32_t>(b->weights[e]);
    }
    std::vector<float> records(4 * n, 0.0f);
    for (uint64_t s = 0; s < n; ++s) {
        records[4 * s] = b->rootNormals[s].x;
        records[4 * s + 1] = b->rootNormals[s].y;
        records[4 * s + 2] = b->rootNormals[s].z;
    }
    sendArray(engine, nodeBuffer(i, 0), &words, zeroWord);
    sendArray(engine, nodeBuffer(i, 1), &records, fourZeros);
    up.source0 = b;
    up.keep = inputs->blendNeighbors;
}

void validateTangle(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const TangleInputs* t = inputs ? inputs->tangle.get() : nullptr;
    if (!t || sizeOf(t->pairs) != 4 * n)
        detail::failPreview("Tangle's partners are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->tangle;
    refresh(engine, nodeBuffer(i, 0), up.source0, t->pairs, noPartnerRecord);
}

void validateFlow(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const FlowInputs* f = inputs ? inputs->flow.get() : nullptr;
    // The scalp field is not required: when it is absent, refresh sends a single zero word for it.
    if (!f || sizeOf(f->roots) != 12 * n || !f->influences)
        detail::failPreview("Flow's field is for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->flow;
    refresh(engine, nodeBuffer(i, 0), up.source0, f->roots, twelveZeros);
    refresh(engine, nodeBuffer(i, 1), up.source1, f->influences);
    refresh(engine, nodeBuffer(i, 2), up.source2, f->scalpField);
    up.keepA = f->scalpField;
}

void validateJiggle(LookEngine& engine, std::size_t i, uint64_t n, const LookNodeInputs* inputs) {
    const JiggleInputs* j = inputs ? inputs->jiggle.get() : nullptr;
    if (!j || sizeOf(j->strandLags) != 4 * n || !j->triangleLags)
        detail::failPreview("Jiggle's lags are for other strands");
    NodeUploads& up = engine.nodeUploads[i];
    // The identity is that of the whole record and not of its arrays, so a new record sends both
    // again even when it shares them.
    if (up.source0 == j && engine.hasBuffer(nodeBuffer(i, 0)) && engine.hasBuffer(nodeBuffer(i, 1)))
        return;
    sendArray(engine, nodeBuffer(i, 0), j->strandLags.get(), fourZeros);
    sendArray(engine, nodeBuffer(i, 1), j->triangleLags.get(), zeroWord);
    up.source0 = j;
    up.keep = inputs->jiggle;
}

void validateMeshCut(LookEngine& engine, std::size_t i, const LookNodeInputs* inputs) {
    const MeshCutInputs* m = inputs ? inputs->meshCut.get() : nullptr;
    if (!m)
        detail::failPreview("MeshCut's mesh missing");
    NodeUploads& up = engine.nodeUploads[i];
    up.keep = inputs->meshCut;
    refresh(engine, nodeBuffer(i, 0), up.source0, m->bvh);
}

void validateInterpolate(LookEngine& engine, std::size_t i, uint64_t strands, const LookNode& node,
                         const LookNodeInputs* inputs) {
    NodeUploads& up = engine.nodeUploads[i];
    // The preparation sends its buffers without going through send(), so the bytes it reports are
    // added to the pass's megabytes here.
    const uint64_t bytes = prepareInterpolateUploads(engine, static_cast<int>(i), strands, node,
                                                     inputs, up.interpolate, engine.walkReport);
    engine.uploadedMegabytes += static_cast<double>(bytes) / 1e6;
    up.auxWord0 = up.interpolate.pack.width;
    up.auxWord1 = 0;
    up.auxWord3 = up.interpolate.guideWords;
}

} // namespace

void LookEngine::validateInputs(const LookPlan& plan) {
    walkReport = WalkReport{};
    const std::size_t count = plan.nodes.size();
    // Resizing keeps the records of nodes that remain, which is how the stored addresses carry
    // over from one pass to the next.
    nodeUploads.resize(count);
    nodeSiblings.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const LookNode& node = plan.nodes[i];
        // A plan may have fewer inputs than nodes. The validators take null as missing inputs and
        // fail where they need them.
        const LookNodeInputs* inputs = i < plan.inputs.size() ? &plan.inputs[i] : nullptr;
        const auto kind = static_cast<LookKind>(node.kind);
        // The source fields and buffer numbers mean different things for different kinds, so
        // nothing of the former kind may be left to compare against.
        if (nodeUploads[i].kind != static_cast<int32_t>(node.kind)) {
            nodeUploads[i] = NodeUploads{};
            nodeUploads[i].kind = static_cast<int32_t>(node.kind);
            for (int k = 0; k < 8; ++k)
                releaseBuffer(nodeBuffer(i, k));
        }
        const bool centres =
            kind == LookKind::Clump && inputs && inputs->clump && inputs->clump->centersRun;
        const bool merge = kind == LookKind::Merge && inputs && inputs->branchRun;
        // A sibling is dropped once the node no longer asks for a borrowed run. Merge has its
        // borrowed buffers at 0 and 1, and Clump at 6 and 7.
        if (!centres && !merge && nodeSiblings[i]) {
            // Buffers borrowed from the sibling go with it.
            const bool mergeNode = kind == LookKind::Merge;
            releaseBuffer(nodeBuffer(i, mergeNode ? 0 : 6));
            releaseBuffer(nodeBuffer(i, mergeNode ? 1 : 7));
            nodeSiblings[i].reset();
        }
        if (merge)
            borrowMergeBranch(i, countOf(node.flags[0]), *inputs->branchRun);
        const detail::NodeCounts counts = detail::nodeCounts(*this, node);
        switch (kind) {
        case LookKind::Interpolate:
            validateInterpolate(*this, i, counts.strands, node, inputs);
            break;
        case LookKind::Clump:
            validateClump(*this, i, counts.strands, inputs);
            break;
        case LookKind::Curl:
            // With flags[2] at zero the clumps are neither checked nor sent, so the inputs may be
            // absent.
            if (node.flags[2] != 0)
                validateCurl(*this, i, counts.strands, inputs);
            break;
        case LookKind::Part:
            validatePart(*this, i, counts.strands, inputs);
            break;
        case LookKind::Collide:
            validateCollide(*this, i, inputs);
            break;
        case LookKind::SelfCollide:
        case LookKind::Static:
            validateHairGrid(*this, i, node, counts, inputs);
            break;
        case LookKind::Tie:
            validateTie(*this, plan, i, counts, inputs);
            break;
        case LookKind::Bend:
        case LookKind::Direction:
        case LookKind::Transform:
        case LookKind::Displace:
            validateRoots(*this, i, counts.strands, inputs);
            break;
        case LookKind::Twist:
            validateTwist(*this, i, counts.strands, inputs);
            break;
        case LookKind::RestoreLength:
        case LookKind::BlendNeighbors:
        case LookKind::Tangle:
        case LookKind::Flow:
            validateStrandReferences(i, node, inputs);
            break;
        case LookKind::Jiggle:
            validateJiggle(*this, i, counts.strands, inputs);
            break;
        case LookKind::MeshCut:
            validateMeshCut(*this, i, inputs);
            break;
        default:
            break;
        }
    }
}

void LookEngine::validateStrandReferences(std::size_t nodeIndex, const LookNode& node,
                                          const LookNodeInputs* inputs) {
    const detail::NodeCounts counts = detail::nodeCounts(*this, node);
    switch (static_cast<LookKind>(node.kind)) {
    case LookKind::RestoreLength:
        // The reference is needed only when no node is given as input2 and flags[0] is not 2;
        // otherwise missing inputs are accepted.
        if (node.input2 == -1 && node.flags[0] != 2)
            validateRestore(*this, nodeIndex, counts, inputs);
        break;
    case LookKind::BlendNeighbors:
        validateNeighbours(*this, nodeIndex, counts.strands, inputs);
        break;
    case LookKind::Tangle:
        validateTangle(*this, nodeIndex, counts.strands, inputs);
        break;
    case LookKind::Flow:
        validateFlow(*this, nodeIndex, counts.strands, inputs);
        break;
    default:
        break;
    }
}

} // namespace velloran::gpu
