/*
 * Lays out a guide row set as the words the GPU reads, and finds which guides changed between two
 * sets. One record writer serves both the whole table and the rewritten records, so their layouts
 * agree. guideRecords indexes both sets by the same guide number without checking, so
 * sameGuideShape must have returned true for the pair first.
 */
#include "gpu/GuidesTable.h"

#include "operators/interpolate/InterpolateGpuHooks.h"

#include <bit>
#include <cstring>

namespace velloran::gpu {

namespace {

// The CPU's test for a usable root normal: any component set, NaN included.
bool usable(const Vec3f& n) { return n.x != 0.0f || n.y != 0.0f || n.z != 0.0f; }

// Comparing bytes makes a NaN equal to itself and 0.0 different from -0.0, where == would say the
// reverse.
template <class T>
bool sameBits(const T* a, const T* b, std::size_t count) {
    return std::memcmp(a, b, count * sizeof(T)) == 0;
}

void writeRecord(const InterpolateGuideRows& guides, std::size_t g, uint32_t changed,
                 uint32_t* record) {
    const Vec3f& n = guides.normals[g];
    record[0] = std::bit_cast<uint32_t>(n.x);
    record[1] = std::bit_cast<uint32_t>(n.y);
    record[2] = std::bit_cast<uint32_t>(n.z);
    record[3] = usable(n) ? 1u : 0u;
    record[4] = std::bit_cast<uint32_t>(guides.lengths[g]);
    record[5] = changed;
    record[6] = 0;
    record[7] = 0;
}

} // namespace

std::vector<uint32_t> guidesTable(const InterpolateGuideRows& guides) {
    const std::size_t count = guides.roots.size();
    // 2 guides of 3 points each take 16 + 18 = 34 words.
    std::vector<uint32_t> words(guideRecordWords * count + 3 * guides.samples.size());
    for (std::size_t g = 0; g < count; ++g)
        writeRecord(guides, g, 0, words.data() + guideRecordWords * g);
    // Relies on Vec3f being three packed floats, the three words per point counted above.
    std::memcpy(words.data() + guideRecordWords * count, guides.samples.data(),
                guides.samples.size() * sizeof(Vec3f));
    return words;
}

uint64_t guideRecords(const InterpolateGuideRows& guides, const InterpolateGuideRows& kept,
                      std::vector<uint32_t>& words) {
    const std::size_t count = guides.roots.size();
    const std::size_t n = guides.rowLength;
    words.assign(guideRecordWords * count, 0);
    uint64_t changed = 0;
    for (std::size_t g = 0; g < count; ++g) {
        const bool same = sameBits(guides.samples.data() + g * n, kept.samples.data() + g * n, n) &&
                          sameBits(&guides.normals[g], &kept.normals[g], 1) &&
                          sameBits(&guides.roots[g], &kept.roots[g], 1) &&
                          sameBits(&guides.lengths[g], &kept.lengths[g], 1);
        writeRecord(guides, g, same ? 0u : 1u, words.data() + guideRecordWords * g);
        changed += same ? 0 : 1;
    }
    return changed;
}

bool sameGuideShape(const InterpolateGuideRows& a, const InterpolateGuideRows& b) {
    const std::size_t count = a.roots.size();
    // The last three tests tie `a` to its own guide count, so row g, starting at g * rowLength,
    // lies within the samples of both sets.
    return a.rowLength == b.rowLength && count == b.roots.size() &&
           a.samples.size() == b.samples.size() && a.normals.size() == b.normals.size() &&
           a.lengths.size() == b.lengths.size() && a.normals.size() == count &&
           a.lengths.size() == count && a.samples.size() == count * a.rowLength;
}

} // namespace velloran::gpu
