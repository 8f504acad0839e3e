#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/PropertyHeader.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/detail/FileSink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velloran::abc::detail {

using SampleKey = std::array<uint64_t, 2>;

// One property being written: its header (sample count and changed indices kept current) and
// the references of its stored samples, or its children for a compound.
struct WriterProperty {
    PropertyHeader header;
    std::string fullName;
    std::vector<uint64_t> entries;
    std::vector<SampleKey> keys;
    SampleKey lastKey{};
    uint64_t lastSize = 0;
    uint64_t lastElementCount = 0;
    bool everySampleSingle = true;
    std::vector<std::unique_ptr<WriterProperty>> children;

    // The named child, or nullptr.
    WriterProperty* child(std::string_view name) const;
};

struct WriterObject {
    std::string name;
    std::string fullName;
    MetaData metadata;
    uint32_t timeSamplingIndex = 0;
    WriterProperty properties;
    std::vector<std::unique_ptr<WriterObject>> children;
};

// The bytes of one sample: its values in memory order and how many elements they make.
struct SampleBytes {
    std::span<const uint8_t> values;
    uint64_t elementCount = 0;
};

// An archive being written to a temporary file beside its target. Samples are appended as they
// come, identical ones stored once; the groups are written bottom-up at close, then the root
// position and last the frozen flag, and the temporary is renamed onto the target.
class WriterState {
public:
    // Throws AlembicError "cannot create '<path>': <reason>".
    explicit WriterState(std::string path);
    // Without close() the temporary file is removed and the target left as it was.
    ~WriterState();

    const std::string& path() const { return path_; }

    // Throws AlembicError "cannot write '<path>': <reason>".
    [[noreturn]] void fail(const std::string& reason) const;
    // Fails when the archive was closed or an earlier write failed.
    void checkOpen() const;

    // The index of an equal sampling, else of the added one.
    uint32_t addTimeSampling(const TimeSampling& sampling);
    void checkTimeSampling(uint32_t index) const;

    WriterObject& top() { return top_; }
    WriterObject& addObject(WriterObject& parent, const std::string& name, MetaData metadata,
                            uint32_t timeSamplingIndex);
    WriterProperty& addProperty(WriterProperty& compound, PropertyHeader header);

    // Appends the next sample of a scalar or array property; a sample equal to the previous one
    // is recorded as a repeat and writes nothing. String arrays store their count as dims.
    void addSample(WriterProperty& property, const SampleBytes& sample);
    // Records the previous sample again (an empty one when there is none).
    void repeatSample(WriterProperty& property);
    // Adds empty samples until the property has `count`.
    void padSamples(WriterProperty& property, std::size_t count);

    // Writes the tree, the root and the frozen flag, then renames the temporary onto the
    // target. Throws AlembicError; on failure the temporary is removed. Once called, the
    // archive is closed whatever the outcome.
    void close();
    // Closes without completing: the temporary is removed and the target left as it was.
    void discard();
    bool isClosed() const { return closed_; }

private:
    struct GroupResult {
        uint64_t ref = 0;
        SampleKey hash{};
    };

    uint64_t writeBlock(std::span<const uint8_t> bytes, bool keyed, const SampleKey& key);
    uint64_t writeData(std::span<const uint8_t> bytes);
    uint64_t writeGroup(std::span<const uint64_t> children);
    // Compounds nest only as deep as the schemas' fixed layouts, so they are written
    // recursively.
    GroupResult writeCompound(const WriterProperty& compound);
    // Objects nest as deep as the caller builds them, so the tree is written with an explicit
    // stack, in the order of a depth-first walk: an object's properties, each child with
    // everything below it, then the object's headers and group.
    GroupResult writeObjectTree(const WriterObject& top);
    uint64_t writeTimeSamplings();
    void finish();
    void removeTemporary();

    struct BlockId {
        SampleKey key;
        uint64_t size;
        bool keyed;
        bool operator==(const BlockId&) const = default;
    };
    struct BlockIdHash {
        std::size_t operator()(const BlockId& id) const { return id.key[0] ^ id.size; }
    };

    std::string path_;
    std::string temporaryPath_;
    std::unique_ptr<FileSink> sink_;
    std::vector<TimeSampling> samplings_{TimeSampling()};
    std::vector<uint32_t> maxSamples_;
    std::unordered_map<BlockId, uint64_t, BlockIdHash> blocks_;
    WriterObject top_;
    uint64_t versionRef_ = 0;
    uint64_t libraryVersionRef_ = 0;
    bool closed_ = false;
};

} // namespace velloran::abc::detail
