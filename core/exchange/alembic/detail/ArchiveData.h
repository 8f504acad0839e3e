#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/PropertyHeader.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/detail/MappedFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::abc::detail {

struct ObjectNode;

// One property as parsed at open: its header and either its sample entries (the child
// references of its group: a value per sample for scalars, value and dims for arrays) or its
// children. `parent` is the compound holding it (null for an object's own compound) and
// `object` the object it belongs to. Nodes keep no full name: stored names would grow with the
// square of the depth, and archives may nest as deep as their length allows.
struct PropertyNode {
    PropertyHeader header;
    const PropertyNode* parent = nullptr;
    const ObjectNode* object = nullptr;
    std::vector<uint64_t> entries;
    std::vector<PropertyNode> children;
};

// One object as parsed at open; `parent` is null for the top object.
struct ObjectNode {
    std::string name;
    const ObjectNode* parent = nullptr;
    MetaData metadata;
    PropertyNode properties;
    std::vector<ObjectNode> children;
};

// The path of an object ("/hair/hairShape", "/" for the top) or of a property
// ("/hair/hairShape/.geom/P"; an object's own compound has its object's path), for messages.
std::string fullName(const ObjectNode& object);
std::string fullName(const PropertyNode& property);

// Everything an open archive holds; shared by every handle on it. The tree and the samplings
// are checked at open; sample blocks are checked when they are read.
struct ArchiveData {
    ArchiveData() = default;
    ArchiveData(const ArchiveData&) = delete;
    ArchiveData& operator=(const ArchiveData&) = delete;
    // Takes the tree apart level by level: destroying it recursively could overflow the stack
    // on a deep archive.
    ~ArchiveData();

    std::string path;
    std::unique_ptr<MappedFile> file;
    std::vector<TimeSampling> samplings;
    std::vector<uint32_t> maxSamples;
    MetaData metadata;
    int32_t libraryVersion = 0;
    ObjectNode top;

    // Throws AlembicError "cannot read '<path>': <reason>".
    [[noreturn]] void fail(const std::string& reason) const;

    // The bytes of the data block a reference names (empty for the empty block), or why it
    // names none inside the file (" is a group where a data block belongs", ...).
    struct Block {
        std::span<const uint8_t> bytes;
        const char* problem = nullptr;
    };
    Block findDataBlock(uint64_t ref) const;

    // The bytes of findDataBlock; fails, naming `what` or the property, when there is a problem.
    std::span<const uint8_t> dataBlock(uint64_t ref, std::string_view what) const;
    std::span<const uint8_t> dataBlock(uint64_t ref, const PropertyNode& property) const;
};

// Opens and checks an archive; throws AlembicError "cannot read '<path>': <reason>".
std::shared_ptr<const ArchiveData> openArchive(const std::string& path);

} // namespace velloran::abc::detail
