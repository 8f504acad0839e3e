/*
 * Packs property and object headers into the byte layout of an archive's header blocks and unpacks
 * them again. A property header starts with a 32-bit info word that says how wide the following
 * fields are and which of them are present, so the encoder and decoder must test the same bits and
 * handle the fields in the same order. Object headers have no info word and use 32-bit lengths
 * throughout. Decoding takes headers until the block ends, resolves metadata through the table
 * passed in, and throws AlembicError at the first malformed header.
 */
#include "exchange/alembic/detail/headerCodec.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/bytes.h"

#include <algorithm>

namespace velloran::abc::detail {

namespace {

constexpr uint8_t inlineMetadata = 255;

// Bit layout of the 32-bit info word in front of every property header.
constexpr uint32_t kindMask = 0x3;
constexpr int hintShift = 2;
constexpr int podShift = 4;
constexpr uint32_t timeSamplingBit = 1u << 8;
constexpr uint32_t changedIndicesBit = 1u << 9;
constexpr uint32_t homogeneousBit = 1u << 10;
constexpr uint32_t constantBit = 1u << 11;
constexpr int extentShift = 12;
constexpr int metadataShift = 20;

// Index 0 yields no text, 255 reads a length and text at the reader's position, and the others are
// one-based: index 3 returns table[2]. Only the inline case consumes bytes, so the reader must
// already stand behind the name.
std::string metadataText(uint8_t index, ByteReader& reader, std::size_t width,
                         const std::vector<std::string>& table) {
    if (index == inlineMetadata)
        return reader.text(reader.field(width));
    if (index == 0)
        return {};
    if (index > table.size())
        throw AlembicError("a header names metadata entry " + std::to_string(index) +
                           " of a table of " + std::to_string(table.size()));
    return table[index - 1];
}

// 255 still fits one byte, 256 needs two and 65536 needs four.
std::size_t widthFor(uint64_t largest) {
    if (largest < 0x100)
        return 1;
    if (largest < 0x10000)
        return 2;
    if (largest <= 0xffffffffull)
        return 4;
    throw AlembicError("a property header field does not fit in 32 bits");
}

} // namespace

void appendPropertyHeader(std::string& out, const PropertyHeader& h) {
    const std::string metadata = h.metadata.serialize();
    const bool isCompound = h.kind == PropertyKind::Compound;
    uint64_t largest = std::max<uint64_t>(metadata.size(), h.name.size());
    // One width serves every field of the header, so the largest value decides: 70000 samples make
    // even the length of a 5-character name take four bytes. The changed indices are not compared
    // because valid ones lie below the sample count. A compound writes no counts, so they must not
    // widen its fields.
    if (!isCompound)
        largest = std::max<uint64_t>({largest, h.sampleCount, h.timeSamplingIndex});
    const std::size_t width = widthFor(largest);
    const uint32_t hint = width == 1 ? 0 : width == 2 ? 1 : 2;

    uint32_t info = hint << hintShift;
    if (!metadata.empty())
        info |= static_cast<uint32_t>(inlineMetadata) << metadataShift;
    const bool constant = h.firstChanged == 0 && h.lastChanged == 0;
    // Changes that span sample 1 to the last one are implied by leaving both the constant and the
    // changed-indices bit clear. With 5 samples, indices 1 and 4 are omitted, while 2 and 4 are
    // written out.
    const bool defaultChanges =
        h.sampleCount > 0 && h.firstChanged == 1 && h.lastChanged + 1 == h.sampleCount;
    if (!isCompound) {
        const uint32_t kind = h.kind == PropertyKind::Scalar ? 1 : h.scalarLike ? 3 : 2;
        info |= kind | static_cast<uint32_t>(h.pod) << podShift |
                static_cast<uint32_t>(h.extent) << extentShift;
        if (h.timeSamplingIndex != 0)
            info |= timeSamplingBit;
        if (constant)
            info |= constantBit;
        else if (!defaultChanges)
            info |= changedIndicesBit;
        if (h.kind == PropertyKind::Scalar || h.extent == 1)
            info |= homogeneousBit;
    }
    appendLittleEndian(out, info);
    if (!isCompound) {
        appendField(out, h.sampleCount, width);
        if (info & changedIndicesBit) {
            appendField(out, h.firstChanged, width);
            appendField(out, h.lastChanged, width);
        }
        if (info & timeSamplingBit)
            appendField(out, h.timeSamplingIndex, width);
    }
    appendField(out, h.name.size(), width);
    out += h.name;
    if (!metadata.empty()) {
        appendField(out, metadata.size(), width);
        out += metadata;
    }
}

std::vector<PropertyHeader> decodePropertyHeaders(std::span<const uint8_t> bytes,
                                                  const std::vector<std::string>& table) {
    std::vector<PropertyHeader> headers;
    ByteReader reader(bytes, "a property header");
    while (!reader.atEnd()) {
        const uint32_t info = reader.u32();
        const uint32_t hint = (info >> hintShift) & 0x3;
        if (hint == 3)
            throw AlembicError("a property header has an unknown field width");
        const std::size_t width = std::size_t{1} << hint;
        PropertyHeader h;
        const uint32_t kind = info & kindMask;
        // Kind 0 is a compound, which carries no count, index or sampling fields, so its name
        // follows the info word directly.
        if (kind != 0) {
            const uint32_t pod = (info >> podShift) & 0xf;
            if (pod > lastPodNumber)
                throw AlembicError("a property has the unknown data type " + std::to_string(pod));
            h.kind = kind == 1 ? PropertyKind::Scalar : PropertyKind::Array;
            h.scalarLike = kind == 3;
            h.pod = static_cast<Pod>(pod);
            h.extent = static_cast<uint8_t>((info >> extentShift) & 0xff);
            h.sampleCount = reader.field(width);
            // Explicit indices take precedence over the constant bit; with neither bit set, the
            // range from 1 to the last sample is restored. The count is tested first because 0 - 1
            // would wrap around.
            if (info & changedIndicesBit) {
                h.firstChanged = reader.field(width);
                h.lastChanged = reader.field(width);
            } else if (!(info & constantBit) && h.sampleCount > 0) {
                h.firstChanged = 1;
                h.lastChanged = h.sampleCount - 1;
            }
            if (info & timeSamplingBit)
                h.timeSamplingIndex = static_cast<uint32_t>(reader.field(width));
        }
        h.name = reader.text(reader.field(width));
        const auto metadataIndex = static_cast<uint8_t>((info >> metadataShift) & 0xff);
        h.metadata = MetaData::parse(metadataText(metadataIndex, reader, width, table));
        if (h.name.empty())
            throw AlembicError("a property has an empty name");
        if (kind != 0 && h.extent == 0)
            throw AlembicError("property '" + h.name + "' has extent 0");
        // parseSamples subtracts firstChanged from lastChanged, so an inverted pair would wrap
        // around there. For 5 samples, 0/0 and 2/4 pass, while 0/3, 4/2 and 2/5 are refused.
        const bool consistent =
            h.firstChanged == 0 ? h.lastChanged == 0
                                : h.firstChanged <= h.lastChanged && h.lastChanged < h.sampleCount;
        if (!consistent)
            throw AlembicError("property '" + h.name + "' has changed-sample indices " +
                               std::to_string(h.firstChanged) + " and " +
                               std::to_string(h.lastChanged) + " for " +
                               std::to_string(h.sampleCount) + " samples");
        headers.push_back(std::move(h));
    }
    return headers;
}

void appendObjectHeader(std::string& out, const std::string& name, const std::string& metadata) {
    appendLittleEndian(out, static_cast<uint32_t>(name.size()));
    out += name;
    if (metadata.empty()) {
        // A zero index byte ends the header: no length follows, and metadataText returns for it
        // without reading further.
        out.push_back(0);
        return;
    }
    out.push_back(static_cast<char>(inlineMetadata));
    appendLittleEndian(out, static_cast<uint32_t>(metadata.size()));
    out += metadata;
}

std::vector<ObjectHeader> decodeObjectHeaders(std::span<const uint8_t> bytes,
                                              const std::vector<std::string>& table) {
    std::vector<ObjectHeader> headers;
    ByteReader reader(bytes, "an object header");
    while (!reader.atEnd()) {
        ObjectHeader h;
        h.name = reader.text(reader.u32());
        const uint8_t index = reader.u8();
        h.metadata = MetaData::parse(metadataText(index, reader, 4, table));
        if (h.name.empty() || h.name.find('/') != std::string::npos)
            throw AlembicError("an object has the invalid name '" + h.name + "'");
        headers.push_back(std::move(h));
    }
    return headers;
}

} // namespace velloran::abc::detail
