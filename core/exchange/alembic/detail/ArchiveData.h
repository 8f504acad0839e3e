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

// One property as parsed at open: its header and either its sample entries (the child
// references of its group: a value per sample for scalars, value and dims for arrays) or its
// children.
struct PropertyNode {
    PropertyHeader header;
    std::string fullName;
    std::vector<uint64_t> entries;
    std::vector<PropertyNode> children;
};

struct ObjectNode {
    std::string name;
    std::string fullName;
    MetaData metadata;
    PropertyNode properties;
    std::vector<ObjectNode> children;
};

// Everything an open archive holds; shared by every handle on it. The tree and the samplings
// are checked at open; sample blocks are checked when they are read.
struct ArchiveData {
    std::string path;
    std::unique_ptr<MappedFile> file;
    std::vector<TimeSampling> samplings;
    std::vector<uint32_t> maxSamples;
    MetaData metadata;
    int32_t libraryVersion = 0;
    ObjectNode top;

    // Throws AlembicError "cannot read '<path>': <reason>".
    [[noreturn]] void fail(const std::string& reason) const;

    // The bytes of the data block a reference names (empty for the empty block); fails when the
    // reference is a group or the block lies outside the file.
    std::span<const uint8_t> dataBlock(uint64_t ref, std::string_view what) const;
};

// Opens and checks an archive; throws AlembicError "cannot read '<path>': <reason>".
std::shared_ptr<const ArchiveData> openArchive(const std::string& path);

} // namespace velloran::abc::detail
