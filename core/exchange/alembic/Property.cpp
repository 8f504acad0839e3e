/*
 * Turns an archive's stored blocks into typed values. A read resolves the selector to a sample,
 * maps that through storedEntry to one of the node's stored entries, checks the value type, then
 * fetches the block and copies or splits what follows its key. Handles share the archive and point
 * at nodes inside it, and compound lookups hand the same archive on to the handles they return.
 */
#include "exchange/alembic/Property.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/ArchiveData.h"
#include "exchange/alembic/detail/bytes.h"
#include "exchange/alembic/detail/valueTraits.h"

#include <algorithm>
#include <cstring>

namespace velloran::abc {

namespace {

// A non-empty sample block starts with a key of this size, which the reads skip without comparing
// it to the values. Dimensions blocks are used whole.
constexpr std::size_t keyBytes = 16;

// The element count that a dims block gives: the product of its dimensions.
uint64_t dimsCount(std::span<const uint8_t> dims, const detail::ArchiveData& archive,
                   const detail::PropertyNode& node) {
    // Each dimension is a 64-bit number, so 16 bytes holding 3 and 4 give 12 elements.
    if (dims.empty() || dims.size() % 8 != 0)
        archive.fail("'" + detail::fullName(node) + "' has a dimensions block of " +
                     std::to_string(dims.size()) + " bytes");
    uint64_t count = 1;
    for (std::size_t i = 0; i < dims.size(); i += 8) {
        const uint64_t d = detail::loadLittleEndian<uint64_t>(dims.data() + i);
        // Tested before multiplying because an unsigned product would wrap silently to a wrong
        // count. The zero test keeps the division valid; a zero dimension makes the whole count 0.
        if (d != 0 && count > UINT64_MAX / d)
            archive.fail("'" + detail::fullName(node) + "' has dimensions too large for the file");
        count *= d;
    }
    return count;
}

// Strings stored NUL-terminated one after the other; `expected` of them.
void splitStrings(std::span<const uint8_t> text, uint64_t expected,
                  const detail::ArchiveData& archive, const detail::PropertyNode& node,
                  std::vector<std::string>& out) {
    out.clear();
    // The loop below emits a string only on reaching a NUL, so an unterminated tail would
    // otherwise be dropped unnoticed.
    if (!text.empty() && text.back() != 0)
        archive.fail("'" + detail::fullName(node) + "' holds a string without its terminating NUL");
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == 0) {
            // The bytes 'a', 'b', 0, 0, 'c', 0 give "ab", "" and "c": two NULs in a row make an
            // empty string.
            out.emplace_back(reinterpret_cast<const char*>(text.data()) + start, i - start);
            start = i + 1;
        }
    if (out.size() != expected)
        archive.fail("'" + detail::fullName(node) + "' holds " + std::to_string(out.size()) +
                     " strings, not " + std::to_string(expected));
}

} // namespace

const detail::PropertyNode& Property::node() const {
    if (node_ == nullptr)
        throw AlembicError("an invalid Alembic property was used");
    return *node_;
}

const PropertyHeader& Property::header() const { return node().header; }

std::string Property::fullName() const { return detail::fullName(node()); }

const std::string& Property::archivePath() const {
    // Rejects a default handle before archive_ is dereferenced.
    node();
    return archive_->path;
}

const TimeSampling& Property::timeSampling() const {
    return archive_->samplings[node().header.timeSamplingIndex];
}

std::size_t Property::storedEntry(const SampleSelector& selector) const {
    // Fetched first so that a default handle throws before archive_ is used.
    const PropertyHeader& h = header();
    if (h.sampleCount == 0)
        archive_->fail("'" + fullName() + "' has no samples");
    const std::size_t i = selector.resolve(timeSampling(), h.sampleCount);
    // Samples before firstChanged repeat sample 0, which is entry 0. With firstChanged 3 and
    // lastChanged 5, samples 0 to 2 give entry 0, sample 3 gives 1, 4 gives 2, and 5 onwards give
    // 3. Both fields at 0 mean a constant property, which needs its own test: the formula below
    // would give entry 1.
    if (i < h.firstChanged || (h.firstChanged == 0 && h.lastChanged == 0))
        return 0;
    // Samples after lastChanged repeat it, so they share the last entry.
    if (i >= h.lastChanged)
        return h.lastChanged - h.firstChanged + 1;
    return i - h.firstChanged + 1;
}

std::size_t CompoundProperty::propertyCount() const { return node().children.size(); }

const PropertyHeader& CompoundProperty::propertyHeader(std::size_t index) const {
    if (index >= node().children.size())
        archive_->fail("'" + fullName() + "' has no property " + std::to_string(index));
    return node_->children[index].header;
}

const PropertyHeader* CompoundProperty::findPropertyHeader(std::string_view name) const {
    for (const detail::PropertyNode& child : node().children)
        if (child.header.name == name)
            return &child.header;
    return nullptr;
}

// The first child of that name decides: if its kind differs the result is null, so callers return
// an invalid handle just as for an absent name.
const detail::PropertyNode* CompoundProperty::findChild(std::string_view name,
                                                        PropertyKind kind) const {
    for (const detail::PropertyNode& child : node().children)
        if (child.header.name == name)
            return child.header.kind == kind ? &child : nullptr;
    return nullptr;
}

CompoundProperty CompoundProperty::compound(std::string_view name) const {
    const auto* child = findChild(name, PropertyKind::Compound);
    return child ? CompoundProperty(archive_, child) : CompoundProperty();
}

ScalarProperty CompoundProperty::scalar(std::string_view name) const {
    const auto* child = findChild(name, PropertyKind::Scalar);
    return child ? ScalarProperty(archive_, child) : ScalarProperty();
}

ArrayProperty CompoundProperty::array(std::string_view name) const {
    const auto* child = findChild(name, PropertyKind::Array);
    return child ? ArrayProperty(archive_, child) : ArrayProperty();
}

template <class T>
std::vector<T> ScalarProperty::read(const SampleSelector& selector) const {
    using Traits = detail::ValueTraits<T>;
    const std::size_t entry = storedEntry(selector);
    // storedEntry has already thrown for a default handle, so node_ can be used directly.
    const PropertyHeader& h = node_->header;
    detail::checkValueType<T>(
        archive_->path, [this] { return fullName(); }, h.pod, h.extent, false);
    const auto block = archive_->dataBlock(node_->entries[entry], *node_);
    std::vector<T> out;
    if constexpr (std::is_same_v<T, std::string>) {
        if (block.size() < keyBytes)
            archive_->fail("'" + fullName() + "' has a sample shorter than its key");
        // A scalar has no dimensions block; its extent is the number of strings expected.
        splitStrings(block.subspan(keyBytes), h.extent, *archive_, *node_, out);
    } else {
        const std::size_t bytes = podSize(h.pod) * h.extent;
        // The header fixes a scalar's size, so the match must be exact: Float64 with extent 6
        // needs 16 + 48 = 64 bytes.
        if (block.size() != keyBytes + bytes)
            archive_->fail("'" + fullName() + "' has a sample of " + std::to_string(block.size()) +
                           " bytes where " + std::to_string(keyBytes + bytes) + " belong");
        // An extent of 6 read as a type of 3 components gives 2 values.
        out.resize(h.extent / Traits::components);
        std::memcpy(out.data(), block.data() + keyBytes, bytes);
    }
    return out;
}

template <class T>
std::vector<T> ArrayProperty::read(const SampleSelector& selector) const {
    std::vector<T> out;
    read(selector, out);
    return out;
}

template <class T>
void ArrayProperty::read(const SampleSelector& selector, std::vector<T>& out) const {
    const std::size_t entry = storedEntry(selector);
    const PropertyHeader& h = node_->header;
    detail::checkValueType<T>(
        archive_->path, [this] { return fullName(); }, h.pod, h.extent, false);
    // Array samples take two entries each, values and then dimensions: stored entry 3 uses node
    // entries 6 and 7.
    const auto block = archive_->dataBlock(node_->entries[2 * entry], *node_);
    const auto dims = archive_->dataBlock(node_->entries[2 * entry + 1], *node_);
    // A block without even a key is an empty sample. `out` may still hold an earlier read, so it
    // has to be cleared.
    if (block.empty()) {
        out.clear();
        return;
    }
    if (block.size() < keyBytes)
        archive_->fail("'" + fullName() + "' has a sample shorter than its key");
    const auto values = block.subspan(keyBytes);
    if constexpr (std::is_same_v<T, std::string>) {
        // Without dimensions the NULs themselves give the count, so only the check for a final NUL
        // can still fail in splitStrings.
        const uint64_t expected =
            dims.empty() ? static_cast<uint64_t>(std::count(values.begin(), values.end(), 0))
                         : dimsCount(dims, *archive_, *node_);
        splitStrings(values, expected, *archive_, *node_, out);
    } else {
        const std::size_t elementBytes = podSize(h.pod) * h.extent;
        // Float32 with extent 3 takes 12 bytes per element, so 30 bytes of values are refused.
        if (values.size() % elementBytes != 0)
            archive_->fail("'" + fullName() + "' has a sample of " + std::to_string(values.size()) +
                           " bytes, not a multiple of " + std::to_string(elementBytes));
        // Dimensions count elements, not single numbers: 24 bytes of 12-byte elements need a
        // product of 2.
        if (!dims.empty() && dimsCount(dims, *archive_, *node_) != values.size() / elementBytes)
            archive_->fail("'" + fullName() + "' has dimensions that disagree with its values");
        // Resizing the caller's vector lets repeated reads reuse its capacity.
        out.resize(values.size() / sizeof(T));
        archive_->file->copy(values, out.data());
    }
}

#define VELLORAN_ABC_INSTANTIATE_READS(T)                                                          \
    template std::vector<T> ScalarProperty::read<T>(const SampleSelector&) const;                  \
    template std::vector<T> ArrayProperty::read<T>(const SampleSelector&) const;                   \
    template void ArrayProperty::read<T>(const SampleSelector&, std::vector<T>&) const;
// The read templates are defined in this source file, so each supported value type must be
// instantiated here for other sources to link against it.
VELLORAN_ABC_VALUE_TYPES(VELLORAN_ABC_INSTANTIATE_READS)
#undef VELLORAN_ABC_INSTANTIATE_READS

} // namespace velloran::abc
