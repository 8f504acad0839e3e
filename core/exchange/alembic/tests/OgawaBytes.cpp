/*
 * Assembles Ogawa files in a memory string and walks finished ones to count references. Blocks and
 * groups are only ever appended, and a parent stores the positions of its children, so building
 * runs bottom-up: values first, then compounds and objects, then the root group, whose position is
 * patched into the header last. A reference is a file offset whose top bit tells data blocks from
 * groups.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/murmurHash3.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velloran::abc::ogawatest {

namespace {

constexpr uint64_t dataBit = 0x8000000000000000ull;

// Copies with memcpy because offsets in the file needn't be aligned for a 64-bit read. The bytes
// are taken in host order, which matches the file on little-endian machines.
uint64_t load64(const std::string& bytes, uint64_t offset) {
    if (offset + 8 > bytes.size())
        throw std::runtime_error("walk past the end of the file");
    uint64_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 8);
    return v;
}

// A group is its child count followed by that many 8-byte references, so child i sits at position
// + 8 + 8 * i.
void walkGroup(const std::string& bytes, uint64_t position, OgawaMap& map) {
    // The visit is counted before the early return: a shared group gets its full reference count,
    // but its children are counted just once, and a cycle can't recurse forever.
    if (++map.groups[position] > 1)
        return;
    const uint64_t count = load64(bytes, position);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t ref = load64(bytes, position + 8 + 8 * i);
        if (ref & dataBit) {
            // The bare top bit is the empty block and 0 the empty group; neither occupies space in
            // the file, so neither enters the map.
            if (ref != dataBit)
                ++map.blocks[ref & ~dataBit];
        } else if (ref != 0) {
            walkGroup(bytes, ref, map);
        }
    }
}

// Writes the low 1, 2 or 4 bytes of v, lowest first, for hint 0, 1 or 2. For example, 300 with
// hint 1 becomes 2c 01; with hint 0 only 2c would remain, so the hint must suit the largest value.
std::string field(uint64_t v, uint32_t hint) {
    std::string out;
    for (uint32_t i = 0; i < (1u << hint); ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

} // namespace

std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string le64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string f64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string fromFloats(const std::vector<float>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

// The stored size includes the 16 key bytes: four floats take 16 bytes, so the size field reads
// 32.
std::string keyedBlock(const std::string& values) {
    const auto key = detail::murmurHash3(values.data(), values.size());
    return le64(values.size() + 16) + le64(key[0]) + le64(key[1]) + values;
}

// The explicit length 8 keeps the zero byte, which would otherwise end the literal. The eight zero
// bytes after it hold the place of the root position until setRoot() fills them in.
OgawaBuilder::OgawaBuilder() { bytes_ = std::string("Ogawa\xff\x00\x01", 8) + le64(0); }

uint64_t OgawaBuilder::data(std::string_view bytes) {
    if (bytes.empty())
        return dataBit;
    const uint64_t position = bytes_.size();
    bytes_ += le64(bytes.size());
    bytes_ += bytes;
    return position | dataBit;
}

// Unlike data(), this writes a block even for empty input: a size of 16 and the key alone.
uint64_t OgawaBuilder::sample(std::string_view raw) {
    const uint64_t position = bytes_.size();
    bytes_ += keyedBlock(std::string(raw));
    return position | dataBit;
}

uint64_t OgawaBuilder::group(const std::vector<uint64_t>& children) {
    if (children.empty())
        return 0;
    const uint64_t position = bytes_.size();
    bytes_ += le64(children.size());
    for (const uint64_t child : children)
        bytes_ += le64(child);
    return position;
}

// Overwrites exactly the eight bytes at offset 8, so positions handed out earlier stay valid.
void OgawaBuilder::setRoot(uint64_t position) { bytes_.replace(8, 8, le64(position)); }

void OgawaBuilder::save(const std::string& path) const { writeFile(path, bytes_); }

HeaderFields headerFields(uint32_t kind, uint32_t pod, uint32_t extent, const std::string& name,
                          uint64_t samples, uint32_t sampling, bool constant,
                          const std::string& metadata) {
    HeaderFields h;
    h.kind = kind;
    h.pod = pod;
    h.extent = extent;
    h.name = name;
    h.sampleCount = samples;
    h.timeSampling = sampling;
    h.constant = constant;
    h.metadata = metadata;
    return h;
}

// Packs kind, hint, pod, flags, extent and metadata index into one 32-bit word, then appends the
// variable fields. With the default fields and some metadata the word is 2 | 10 << 4 | 1 << 12 |
// 255 << 20 = 0x0ff010a2. Compounds carry just kind, hint and metadata index.
std::string propertyHeader(const HeaderFields& s) {
    uint32_t info = s.kind | s.hint << 2;
    if (s.kind != 0) {
        info |= s.pod << 4 | s.extent << 12;
        if (s.timeSampling != 0)
            info |= 1u << 8;
        if (s.explicitChanges)
            info |= 1u << 9;
        if (s.constant)
            info |= 1u << 11;
    }
    // Without metadata and with the index left at 255, the index bits stay 0 and no text follows.
    // Any other index is written even if the metadata is empty.
    if (!s.metadata.empty() || s.metadataIndex != 255)
        info |= s.metadataIndex << 20;
    std::string out = le32(info);
    if (s.kind != 0) {
        out += field(s.sampleCount, s.hint);
        if (s.explicitChanges)
            out += field(s.firstChanged, s.hint) + field(s.lastChanged, s.hint);
        if (s.timeSampling != 0)
            out += field(s.timeSampling, s.hint);
    }
    out += field(s.name.size(), s.hint) + s.name;
    // Tests the packed word, not the struct, because 255 counts as inline text only if it was
    // really written above.
    if (((info >> 20) & 0xff) == 255)
        out += field(s.metadata.size(), s.hint) + s.metadata;
    return out;
}

std::string objectHeaders(const std::vector<std::pair<std::string, std::string>>& children) {
    std::string out;
    for (const auto& [name, metadata] : children) {
        out += le32(static_cast<uint32_t>(name.size())) + name;
        if (metadata.empty()) {
            out.push_back('\0');
        } else {
            out.push_back('\xff');
            out += le32(static_cast<uint32_t>(metadata.size())) + metadata;
        }
    }
    // The fixed hash bytes keep the result non-empty even without children, so an object always
    // gets a real header block.
    return out + std::string(32, '\x5a');
}

std::string timeSamplingRecord(uint32_t maxSamples, double timePerCycle,
                               const std::vector<double>& times) {
    std::string out =
        le32(maxSamples) + f64(timePerCycle) + le32(static_cast<uint32_t>(times.size()));
    for (const double t : times)
        out += f64(t);
    return out;
}

uint64_t buildCompound(OgawaBuilder& file, const std::vector<BuiltProperty>& properties) {
    if (properties.empty())
        return 0;
    std::vector<uint64_t> children;
    std::string headers;
    // References and headers grow in step, so the n-th header describes the n-th child; the header
    // block follows as the last child.
    for (const BuiltProperty& p : properties) {
        children.push_back(p.header.kind == 0 ? buildCompound(file, p.children)
                                              : file.group(p.entries));
        headers += propertyHeader(p.header);
    }
    children.push_back(file.data(headers));
    return file.group(children);
}

// The group's order is fixed: the property compound first (0 if there are no properties), then the
// child objects, then the block with their headers in the same order.
uint64_t buildObject(OgawaBuilder& file, const BuiltObject& object) {
    std::vector<uint64_t> children{buildCompound(file, object.properties)};
    std::vector<std::pair<std::string, std::string>> headers;
    for (const BuiltObject& child : object.children) {
        children.push_back(buildObject(file, child));
        headers.emplace_back(child.name, child.metadata);
    }
    children.push_back(file.data(objectHeaders(headers)));
    return file.group(children);
}

uint64_t archiveRoot(OgawaBuilder& file, uint64_t topObject, const std::string& samplings,
                     const std::string& metadataTable) {
    const uint64_t version = file.data(le32(0));
    const uint64_t library = file.data(le32(10812));
    const uint64_t metadata = file.data("_ai_AlembicVersion=hand made");
    const uint64_t times = file.data(samplings);
    const uint64_t table = file.data(metadataTable);
    // The position of each entry in the root group gives it its meaning, so the order here matters
    // more than the order in which the blocks were appended.
    const uint64_t root = file.group({version, library, topObject, metadata, times, table});
    file.setRoot(root);
    return root;
}

OgawaMap walkOgawa(const std::string& bytes) {
    OgawaMap map;
    walkGroup(bytes, load64(bytes, 8), map);
    return map;
}

// A file that can't be opened yields an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string scratchPath(const std::string& name) { return (test::testFolder() / name).string(); }

std::string fixturePath(const std::string& name) {
    // Appended in place: GCC 12 misreads the inlined operator+ chain as out of bounds.
    std::string path = VELLORAN_FIXTURES_DIR;
    path += "/alembic/";
    path += name;
    return path;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // A new file rather than a truncated one: file systems flush a truncated file on close.
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const AlembicError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace velloran::abc::ogawatest
