/*
 * Keeps the instance records of a strand set together with the name lists their indices point
 * into, and derives a content hash and a few yes-or-no answers from them. Names are found by
 * linear search and added at the end, so indices handed out earlier stay valid. Merging another
 * set first joins the name lists, which yields one remap table per list, and then copies the specs
 * through those tables.
 */
#include "strands/InstanceSet.h"

#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// The orientation fills the low eight bits and the flags start at bit 8, so the sum cannot mix
// them: orient 3 with fitStrand gives 1027.
uint64_t specFlags(const InstanceSpec& s) {
    return static_cast<uint64_t>(s.orient) + (s.scaleByWidth ? 256u : 0u) +
           (s.pinToRest ? 512u : 0u) + (s.fitStrand ? 1024u : 0u);
}

// Packs the variant in bits 0 to 15, the preview in 16 to 23, three flags in 24 to 26 and the
// material in the upper half. The material passes through uint32_t, so -1 is not sign-extended
// beyond its own 32 bits.
uint64_t scaleBits(const InstanceSpec& s) {
    return static_cast<uint64_t>(s.variant) | static_cast<uint64_t>(s.preview) << 16 |
           static_cast<uint64_t>(s.conform ? 1u : 0u) << 24 |
           static_cast<uint64_t>(s.aimRoot ? 1u : 0u) << 25 |
           static_cast<uint64_t>(s.followStrand ? 1u : 0u) << 26 |
           static_cast<uint64_t>(static_cast<uint32_t>(s.material)) << 32;
}

uint32_t indexOfName(std::vector<std::string>& list, const std::string& name) {
    const auto found = std::find(list.begin(), list.end(), name);
    if (found == list.end()) {
        list.push_back(name);
        return static_cast<uint32_t>(list.size() - 1);
    }
    return static_cast<uint32_t>(found - list.begin());
}

// Where each of `names` sits in `list`, appending those it lacks. Names come by value: they
// may be `list` itself.
std::vector<int32_t> mergeNames(std::vector<std::string>& list, std::vector<std::string> names) {
    std::vector<int32_t> remap;
    remap.reserve(names.size());
    for (const std::string& name : names)
        remap.push_back(static_cast<int32_t>(indexOfName(list, name)));
    return remap;
}

} // namespace

uint32_t InstanceSet::prototypeIndex(const std::string& name) {
    return indexOfName(prototypes, name);
}

uint32_t InstanceSet::materialIndex(const std::string& name) {
    return indexOfName(materials, name);
}

void InstanceSet::append(const InstanceSet& other) {
    // Copied first: other may be this set, whose lists grow below.
    const InstanceSpecList added = other.specs;
    const std::vector<int32_t> prototypeRemap = mergeNames(prototypes, other.prototypes);
    const std::vector<int32_t> materialRemap = mergeNames(materials, other.materials);
    hideStrands = hideStrands || other.hideStrands;
    specs.reserve(specs.size() + added.size());
    for (InstanceSpec spec : added) {
        // As unsigned, a negative index becomes a huge one, so the single comparison sends it to 0
        // as well.
        const auto prototype = static_cast<uint32_t>(spec.prototype);
        spec.prototype = prototype < prototypeRemap.size() ? prototypeRemap[prototype] : 0;
        if (spec.material >= 0)
            spec.material = static_cast<std::size_t>(spec.material) < materialRemap.size()
                                ? materialRemap[static_cast<std::size_t>(spec.material)]
                                : -1;
        specs.push_back(spec);
    }
}

uint64_t InstanceSet::hash() const {
    uint64_t h = 0x98386d9f19ab7470ull;
    // Prototype bytes are widened as signed chars and without the length, unlike materials;
    // existing keys depend on both forms.
    for (const std::string& name : prototypes)
        for (const char c : name)
            h = hashCombine(
                h, static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c))));
    for (const std::string& name : materials)
        h = hashString(h, name);
    if (hideStrands)
        h = hashCombine(h, uint64_t{0x41DE});
    // The specs enter in list order, so the same specs in another order generally give another
    // key.
    for (const InstanceSpec& s : specs) {
        h = hashCombine(h, static_cast<uint64_t>(static_cast<uint32_t>(s.prototype)));
        h = hashCombine(h, s.strandId);
        h = hashCombine(h, s.seed);
        h = hashCombine(h, specFlags(s));
        for (const float value : {s.t, s.direction.x, s.direction.y, s.direction.z, s.spin, s.scale,
                                  s.offset, s.restDistance, s.aspect, s.restLength})
            h = hashCombine(h, value);
        // The axis counts only for a deforming instance; changing it on another spec leaves the
        // hash as it was. The block below treats the scale-only fields the same way.
        if (s.deform)
            h = hashCombine(h, static_cast<uint64_t>(s.deformAxis) + 0xDEF0u);
        if (s.isScale) {
            h = hashCombine(h, scaleBits(s));
            for (const float value : {s.lift, s.tile, s.stack})
                h = hashCombine(h, value);
        }
    }
    return h;
}

bool InstanceSet::hasScales() const {
    return std::any_of(specs.begin(), specs.end(),
                       [](const InstanceSpec& s) { return s.inScaleMesh(); });
}

// Narrower than hasScales: a spec that deforms without being a scale counts there but not here.
bool InstanceSet::hasScaleSpecs() const {
    return std::any_of(specs.begin(), specs.end(), [](const InstanceSpec& s) { return s.isScale; });
}

bool InstanceSet::followsStrandShape() const {
    return std::any_of(specs.begin(), specs.end(), [](const InstanceSpec& s) {
        return s.pinToRest || s.fitStrand || s.isScale;
    });
}

} // namespace velloran
