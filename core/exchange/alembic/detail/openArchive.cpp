#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/ArchiveData.h"
#include "exchange/alembic/detail/bytes.h"
#include "exchange/alembic/detail/failRead.h"
#include "exchange/alembic/detail/headerCodec.h"

#include <unordered_set>

namespace velloran::abc::detail {

namespace {

constexpr std::size_t headerSize = 16;
constexpr std::size_t hashBytes = 32;
constexpr int32_t oldestLibraryVersion = 9999;
// Deeper nesting than this is refused rather than risking the stack on a crafted file.
constexpr int maxDepth = 256;

std::string childPath(const std::string& parent, const std::string& name) {
    return parent == "/" ? "/" + name : parent + "/" + name;
}

// Walks the tree of groups once at open. Every group may be visited only once, which refuses
// cycles and keeps the walk linear in the file size.
class ArchiveParser {
public:
    explicit ArchiveParser(ArchiveData& archive)
        : archive_(archive), bytes_(archive.file->bytes()) {}

    void parse() {
        if (bytes_.size() < headerSize ||
            std::string_view(reinterpret_cast<const char*>(bytes_.data()), 5) != "Ogawa")
            archive_.fail("not an Ogawa archive");
        if (bytes_[5] != 0xff)
            archive_.fail("the archive is incomplete: it was never closed after writing");
        const unsigned version = (unsigned{bytes_[6]} << 8) | bytes_[7];
        if (version != 1)
            archive_.fail("Ogawa version " + std::to_string(version) + " is not supported");

        const std::vector<uint64_t> root =
            group(loadLittleEndian<uint64_t>(bytes_.data() + 8), "the root group");
        if (root.size() < 6 || isGroup(root[0]) || isGroup(root[1]) || !isGroup(root[2]) ||
            isGroup(root[3]) || isGroup(root[4]) || isGroup(root[5]))
            archive_.fail("the root group does not hold an Alembic archive");
        const int32_t layout = int32Block(root[0], "the layout version");
        if (layout != 0)
            archive_.fail("Alembic layout version " + std::to_string(layout) + " is not supported");
        archive_.libraryVersion = int32Block(root[1], "the library version");
        if (archive_.libraryVersion < oldestLibraryVersion)
            archive_.fail("Alembic library version " + std::to_string(archive_.libraryVersion) +
                          " is too old");
        const auto metadata = archive_.dataBlock(root[3], "the archive metadata");
        archive_.metadata = MetaData::parse(
            std::string_view(reinterpret_cast<const char*>(metadata.data()), metadata.size()));
        parseTimeSamplings(archive_.dataBlock(root[4], "the time samplings"));
        parseMetadataTable(archive_.dataBlock(root[5], "the metadata table"));

        archive_.top.name = "ABC";
        archive_.top.fullName = "/";
        archive_.top.metadata = archive_.metadata;
        parseObject(root[2], archive_.top, 0);
    }

private:
    static bool isGroup(uint64_t ref) { return (ref & dataBit) == 0; }

    std::vector<uint64_t> group(uint64_t ref, std::string_view what) {
        if (ref == emptyGroupRef)
            return {};
        if (!isGroup(ref))
            archive_.fail(std::string(what) + " is a data block where a group belongs");
        if (ref < headerSize || ref > bytes_.size() - 8)
            archive_.fail(std::string(what) + " lies outside the file");
        if (!visited_.insert(ref).second)
            archive_.fail(std::string(what) + " is reached twice: the groups form a cycle");
        const uint64_t count = loadLittleEndian<uint64_t>(bytes_.data() + ref);
        if (count > (bytes_.size() - ref - 8) / 8)
            archive_.fail(std::string(what) + " has more children than the file can hold");
        std::vector<uint64_t> children(count);
        std::memcpy(children.data(), bytes_.data() + ref + 8, count * 8);
        return children;
    }

    int32_t int32Block(uint64_t ref, std::string_view what) {
        const auto block = archive_.dataBlock(ref, what);
        if (block.size() != 4)
            archive_.fail(std::string(what) + " is not a 4-byte number");
        return loadLittleEndian<int32_t>(block.data());
    }

    void parseTimeSamplings(std::span<const uint8_t> block) {
        ByteReader reader(block, "the time samplings");
        try {
            while (!reader.atEnd()) {
                const uint32_t maxSamples = reader.u32();
                const double timePerCycle = reader.f64();
                const uint32_t count = reader.u32();
                if (count > reader.remaining() / 8)
                    throw AlembicError("the time samplings run past their data");
                std::vector<double> times(count);
                for (double& t : times)
                    t = reader.f64();
                archive_.samplings.push_back(TimeSampling::stored(timePerCycle, std::move(times)));
                archive_.maxSamples.push_back(maxSamples);
            }
        } catch (const AlembicError& e) {
            archive_.fail(e.what());
        }
        if (archive_.samplings.empty()) {
            archive_.samplings.emplace_back();
            archive_.maxSamples.push_back(0);
        }
    }

    void parseMetadataTable(std::span<const uint8_t> block) {
        ByteReader reader(block, "the metadata table");
        try {
            while (!reader.atEnd())
                table_.push_back(reader.text(reader.u8()));
        } catch (const AlembicError& e) {
            archive_.fail(e.what());
        }
    }

    void enter(int depth, const std::string& where) {
        if (depth > maxDepth)
            archive_.fail("'" + where + "' is nested more than " + std::to_string(maxDepth) +
                          " levels deep");
    }

    void parseObject(uint64_t ref, ObjectNode& object, int depth) {
        enter(depth, object.fullName);
        const std::vector<uint64_t> children = group(ref, "object '" + object.fullName + "'");
        if (children.size() < 2 || isGroup(children.back()))
            archive_.fail("object '" + object.fullName + "' has no child headers");
        const auto block = archive_.dataBlock(children.back(), "object '" + object.fullName + "'");
        if (block.size() < hashBytes)
            archive_.fail("object '" + object.fullName + "' has a header block without hashes");
        std::vector<ObjectHeader> headers;
        try {
            headers = decodeObjectHeaders(block.first(block.size() - hashBytes), table_);
        } catch (const AlembicError& e) {
            archive_.fail("object '" + object.fullName + "': " + e.what());
        }
        if (headers.size() + 2 != children.size())
            archive_.fail("object '" + object.fullName + "' lists " +
                          std::to_string(headers.size()) + " children but holds " +
                          std::to_string(children.size() - 2));
        object.properties.fullName = object.fullName;
        parseCompound(children[0], object.properties, depth + 1);
        object.children.resize(headers.size());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            ObjectNode& child = object.children[i];
            child.name = std::move(headers[i].name);
            child.fullName = childPath(object.fullName, child.name);
            child.metadata = std::move(headers[i].metadata);
            parseObject(children[i + 1], child, depth + 1);
        }
    }

    void parseCompound(uint64_t ref, PropertyNode& compound, int depth) {
        enter(depth, compound.fullName);
        const std::vector<uint64_t> children = group(ref, "property '" + compound.fullName + "'");
        if (children.empty())
            return;
        if (isGroup(children.back()))
            archive_.fail("property '" + compound.fullName + "' has no property headers");
        std::vector<PropertyHeader> headers;
        try {
            headers = decodePropertyHeaders(
                archive_.dataBlock(children.back(), "property '" + compound.fullName + "'"),
                table_);
        } catch (const AlembicError& e) {
            archive_.fail("'" + compound.fullName + "': " + e.what());
        }
        if (headers.size() + 1 != children.size())
            archive_.fail("property '" + compound.fullName + "' lists " +
                          std::to_string(headers.size()) + " properties but holds " +
                          std::to_string(children.size() - 1));
        compound.children.resize(headers.size());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            PropertyNode& child = compound.children[i];
            child.fullName = childPath(compound.fullName, headers[i].name);
            child.header = std::move(headers[i]);
            if (child.header.kind == PropertyKind::Compound)
                parseCompound(children[i], child, depth + 1);
            else
                parseSamples(children[i], child);
        }
    }

    void parseSamples(uint64_t ref, PropertyNode& property) {
        const PropertyHeader& h = property.header;
        if (h.timeSamplingIndex >= archive_.samplings.size())
            archive_.fail("property '" + property.fullName + "' uses time sampling " +
                          std::to_string(h.timeSamplingIndex) + " of " +
                          std::to_string(archive_.samplings.size()));
        const TimeSampling& sampling = archive_.samplings[h.timeSamplingIndex];
        if (sampling.kind() == TimeSamplingKind::Acyclic &&
            h.sampleCount > sampling.storedTimes().size())
            archive_.fail("property '" + property.fullName + "' has " +
                          std::to_string(h.sampleCount) + " samples but its sampling only " +
                          std::to_string(sampling.storedTimes().size()) + " times");
        property.entries = group(ref, "property '" + property.fullName + "'");
        const std::size_t stored = h.sampleCount == 0    ? 0
                                   : h.firstChanged == 0 ? 1
                                                         : h.lastChanged - h.firstChanged + 2;
        const std::size_t needed = h.kind == PropertyKind::Array ? 2 * stored : stored;
        if (property.entries.size() < needed)
            archive_.fail("property '" + property.fullName + "' stores " +
                          std::to_string(property.entries.size()) + " entries for " +
                          std::to_string(h.sampleCount) + " samples");
    }

    ArchiveData& archive_;
    std::span<const uint8_t> bytes_;
    std::vector<std::string> table_;
    std::unordered_set<uint64_t> visited_;
};

} // namespace

void ArchiveData::fail(const std::string& reason) const { failRead(path, reason); }

std::span<const uint8_t> ArchiveData::dataBlock(uint64_t ref, std::string_view what) const {
    if (ref == emptyDataRef)
        return {};
    if ((ref & dataBit) == 0)
        fail(std::string(what) + " is a group where a data block belongs");
    const auto bytes = file->bytes();
    const uint64_t position = ref & ~dataBit;
    if (position < headerSize || position > bytes.size() - 8)
        fail(std::string(what) + " lies outside the file");
    const uint64_t size = loadLittleEndian<uint64_t>(bytes.data() + position);
    if (size > bytes.size() - position - 8)
        fail(std::string(what) + " runs past the end of the file");
    return bytes.subspan(position + 8, size);
}

std::shared_ptr<const ArchiveData> openArchive(const std::string& path) {
    auto archive = std::make_shared<ArchiveData>();
    archive->path = path;
    try {
        archive->file = std::make_unique<MappedFile>(path);
    } catch (const AlembicError& e) {
        archive->fail(e.what());
    }
    ArchiveParser(*archive).parse();
    return archive;
}

} // namespace velloran::abc::detail
