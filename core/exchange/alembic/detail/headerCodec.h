#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/PropertyHeader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velloran::abc::detail {

// The header of a child object as its parent's header block lists it.
struct ObjectHeader {
    std::string name;
    MetaData metadata;
};

// Appends one property header with the narrowest field width; metadata is written inline.
// Throws AlembicError when a count does not fit in 32 bits.
void appendPropertyHeader(std::string& out, const PropertyHeader& header);

// The headers of a compound's header block. Metadata indices 1 to 254 name entries of the
// table. Throws AlembicError (a reason without path) for anything malformed.
std::vector<PropertyHeader> decodePropertyHeaders(std::span<const uint8_t> bytes,
                                                  const std::vector<std::string>& metadataTable);

// Appends one child object header with inline metadata.
void appendObjectHeader(std::string& out, const std::string& name, const std::string& metadata);

// The child headers of an object's header block without its 32 trailing hash bytes; throws
// AlembicError for anything malformed, an empty name or a name holding '/'.
std::vector<ObjectHeader> decodeObjectHeaders(std::span<const uint8_t> bytes,
                                              const std::vector<std::string>& metadataTable);

} // namespace velloran::abc::detail
