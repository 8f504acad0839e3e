/*
 * Opens an archive and builds its tree of object and property nodes without decoding sample
 * values. openArchive maps the file, then the parser checks the fixed header, reads the root
 * group, and loads the time samplings and the metadata table, since the headers met later refer to
 * both by index. Only then does it walk the groups from the top object, with parseObject and
 * parseCompound queuing further groups on a pending stack. For scalars and arrays it keeps the
 * sample references and checks that there are enough of them, but does not follow them.
 */
#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/ArchiveData.h"
#include "exchange/alembic/detail/bytes.h"
#include "exchange/alembic/detail/headerCodec.h"

#include <cstring>
#include <unordered_set>

namespace velloran::abc::detail {

namespace {

constexpr std::size_t hashBytes = 32;
constexpr int32_t oldestLibraryVersion = 9999;

// A group still to parse into its node: an object's or a compound's.
struct PendingGroup {
    uint64_t ref = 0;
    // Exactly one of the two pointers is set, and parse() picks the parsing method by whether
    // object is null.
    ObjectNode* object = nullptr;
    PropertyNode* compound = nullptr;
};

// Walks the tree of groups once at open, with an explicit stack so that any depth the file can
// hold is read. Every group may be visited only once, which refuses cycles and bounds both the
// walk and its stack by the file's length. Messages build node paths only when something fails.
class ArchiveParser {
public:
    explicit ArchiveParser(ArchiveData& archive)
        : archive_(archive), bytes_(archive.file->bytes()) {}

    void parse() {
        // The length test comes first because the header bytes are read without further checks,
        // and group() later subtracts 8 from the file size.
        if (bytes_.size() < ogawaHeaderBytes ||
            std::string_view(reinterpret_cast<const char*>(bytes_.data()), 5) != "Ogawa")
            archive_.fail("not an Ogawa archive");
        if (bytes_[5] != 0xff)
            archive_.fail("the archive is incomplete: it was never closed after writing");
        // The version is stored high byte first, unlike the little-endian root position after it:
        // bytes 00 01 give 1.
        const unsigned version = (unsigned{bytes_[6]} << 8) | bytes_[7];
        if (version != 1)
            archive_.fail("Ogawa version " + std::to_string(version) + " is not supported");

        const std::vector<uint64_t> root = group(loadLittleEndian<uint64_t>(bytes_.data() + 8),
                                                 [] { return std::string("the root group"); });
        // The order of the root's children is fixed: layout version, library version, top object
        // group, archive metadata, time samplings, metadata table. Further children are accepted
        // and ignored.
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
        archive_.top.metadata = archive_.metadata;
        pending_.push_back({root[2], &archive_.top, nullptr});
        while (!pending_.empty()) {
            const PendingGroup next = pending_.back();
            pending_.pop_back();
            if (next.object != nullptr)
                parseObject(next.ref, *next.object);
            else
                parseCompound(next.ref, *next.compound);
        }
    }

private:
    // The top bit separates the two kinds of reference: clear for a group, set for a data block.
    static bool isGroup(uint64_t ref) { return (ref & dataBit) == 0; }

    template <class What>
    std::vector<uint64_t> group(uint64_t ref, const What& what) {
        // Reference 0 stands for a group without children. It returns before the visited check
        // because many nodes may share it.
        if (ref == emptyGroupRef)
            return {};
        if (!isGroup(ref))
            archive_.fail(what() + " is a data block where a group belongs");
        // Positions inside the file header are refused, and size - 8 leaves room for the child
        // count. The subtraction cannot wrap because parse() has demanded at least 16 bytes.
        if (ref < ogawaHeaderBytes || ref > bytes_.size() - 8)
            archive_.fail(what() + " lies outside the file");
        if (!visited_.insert(ref).second)
            archive_.fail(what() + " is reached twice: the groups form a cycle");
        const uint64_t count = loadLittleEndian<uint64_t>(bytes_.data() + ref);
        // Dividing the remaining bytes avoids the overflow that count * 8 could cause, and the
        // test must precede the allocation. In a 100-byte file, a group at 60 can hold (100 - 60 -
        // 8) / 8 = 4 children.
        if (count > (bytes_.size() - ref - 8) / 8)
            archive_.fail(what() + " has more children than the file can hold");
        std::vector<uint64_t> children(count);
        if (count > 0)
            std::memcpy(children.data(), bytes_.data() + ref + 8, count * 8);
        return children;
    }

    template <class What>
    std::span<const uint8_t> dataBlock(uint64_t ref, const What& what) {
        const ArchiveData::Block block = archive_.findDataBlock(ref);
        if (block.problem != nullptr)
            archive_.fail(what() + block.problem);
        return block.bytes;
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
                // Testing the count against the bytes left keeps a false count from allocating up
                // to 32 GiB of times.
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
        // An empty block still yields one default sampling, so that properties with sampling index
        // 0 pass the check in parseSamples.
        if (archive_.samplings.empty()) {
            archive_.samplings.emplace_back();
            archive_.maxSamples.push_back(0);
        }
    }

    void parseMetadataTable(std::span<const uint8_t> block) {
        ByteReader reader(block, "the metadata table");
        try {
            // Each entry is a length byte and its text, so it holds at most 255 bytes. The order
            // must be kept: the first entry is the one that headers call index 1.
            while (!reader.atEnd())
                table_.push_back(reader.text(reader.u8()));
        } catch (const AlembicError& e) {
            archive_.fail(e.what());
        }
    }

    // Parses one object's group and queues its compound and children, the compound first.
    void parseObject(uint64_t ref, ObjectNode& object) {
        const auto what = [&object] { return "object '" + fullName(object) + "'"; };
        const std::vector<uint64_t> children = group(ref, what);
        // The group holds the object's compound, then its child objects, and last the header
        // block. The smallest valid group therefore has two entries, and the empty group is
        // refused.
        if (children.size() < 2 || isGroup(children.back()))
            archive_.fail(what() + " has no child headers");
        const auto block = dataBlock(children.back(), what);
        if (block.size() < hashBytes)
            archive_.fail(what() + " has a header block without hashes");
        std::vector<ObjectHeader> headers;
        try {
            // The last 32 bytes are hashes, which the decoder would otherwise take for further
            // headers.
            headers = decodeObjectHeaders(block.first(block.size() - hashBytes), table_);
        } catch (const AlembicError& e) {
            archive_.fail(what() + ": " + e.what());
        }
        if (headers.size() + 2 != children.size())
            archive_.fail(what() + " lists " + std::to_string(headers.size()) +
                          " children but holds " + std::to_string(children.size() - 2));
        object.properties.object = &object;
        // The children are sized once, before their addresses go onto the stack, because a later
        // resize could move them and leave the parent and pending pointers dangling.
        object.children.resize(headers.size());
        // Pushing in reverse makes the first child come off the stack first, and the compound,
        // pushed after the loop, comes off before all of them. children[i + 1] skips the
        // compound's reference at index 0.
        for (std::size_t i = headers.size(); i-- > 0;) {
            ObjectNode& child = object.children[i];
            child.name = std::move(headers[i].name);
            child.parent = &object;
            child.metadata = std::move(headers[i].metadata);
            pending_.push_back({children[i + 1], &child, nullptr});
        }
        pending_.push_back({children[0], nullptr, &object.properties});
    }

    // Parses one compound's group, its scalars and arrays at once, and queues its compounds.
    void parseCompound(uint64_t ref, PropertyNode& compound) {
        const auto what = [&compound] { return "property '" + fullName(compound) + "'"; };
        const std::vector<uint64_t> children = group(ref, what);
        // A compound without properties may be the empty group, unlike an object, and then needs
        // no header block.
        if (children.empty())
            return;
        if (isGroup(children.back()))
            archive_.fail(what() + " has no property headers");
        std::vector<PropertyHeader> headers;
        try {
            headers = decodePropertyHeaders(dataBlock(children.back(), what), table_);
        } catch (const AlembicError& e) {
            archive_.fail("'" + fullName(compound) + "': " + e.what());
        }
        if (headers.size() + 1 != children.size())
            archive_.fail(what() + " lists " + std::to_string(headers.size()) +
                          " properties but holds " + std::to_string(children.size() - 1));
        compound.children.resize(headers.size());
        for (std::size_t i = headers.size(); i-- > 0;) {
            PropertyNode& child = compound.children[i];
            child.header = std::move(headers[i]);
            child.parent = &compound;
            child.object = compound.object;
            if (child.header.kind == PropertyKind::Compound)
                pending_.push_back({children[i], nullptr, &child});
            else
                parseSamples(children[i], child);
        }
    }

    void parseSamples(uint64_t ref, PropertyNode& property) {
        const PropertyHeader& h = property.header;
        const auto what = [&property] { return "property '" + fullName(property) + "'"; };
        if (h.timeSamplingIndex >= archive_.samplings.size())
            archive_.fail(what() + " uses time sampling " + std::to_string(h.timeSamplingIndex) +
                          " of " + std::to_string(archive_.samplings.size()));
        const TimeSampling& sampling = archive_.samplings[h.timeSamplingIndex];
        // An acyclic sampling has no cycle from which to extend its times, so it needs a stored
        // time for each sample.
        if (sampling.kind() == TimeSamplingKind::Acyclic &&
            h.sampleCount > sampling.storedTimes().size())
            archive_.fail(what() + " has " + std::to_string(h.sampleCount) +
                          " samples but its sampling only " +
                          std::to_string(sampling.storedTimes().size()) + " times");
        property.entries = group(ref, what);
        // Sample 0 is stored on its own, then every sample from firstChanged to lastChanged; the
        // rest are repeats. For 10 samples with indices 3 and 6 that makes 6 - 3 + 2 = 5 stored
        // samples, and an array needs 10 references because it has two per sample. Surplus entries
        // are accepted.
        const std::size_t stored = h.sampleCount == 0    ? 0
                                   : h.firstChanged == 0 ? 1
                                                         : h.lastChanged - h.firstChanged + 2;
        const std::size_t needed = h.kind == PropertyKind::Array ? 2 * stored : stored;
        if (property.entries.size() < needed)
            archive_.fail(what() + " stores " + std::to_string(property.entries.size()) +
                          " entries for " + std::to_string(h.sampleCount) + " samples");
    }

    ArchiveData& archive_;
    std::span<const uint8_t> bytes_;
    std::vector<std::string> table_;
    std::unordered_set<uint64_t> visited_;
    std::vector<PendingGroup> pending_;
};

} // namespace

std::shared_ptr<const ArchiveData> openArchive(const std::string& path) {
    // The archive lives on the heap from the start, so the node pointers into it stay valid when
    // the shared pointer is returned.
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
