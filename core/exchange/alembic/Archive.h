#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/TimeSampling.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velloran::abc {

namespace detail {
struct ArchiveData;
}

// An Alembic archive (Ogawa) open for reading, memory-mapped. Opening checks the whole tree of
// objects and properties against the file's length; samples are checked when read. Handles
// taken from it (objects, properties, readers) keep the file open. Copies share the archive.
class Archive {
public:
    // Throws AlembicError "cannot read '<path>': <reason>" when the file is missing, is not a
    // complete Ogawa archive of a supported version, or is damaged.
    explicit Archive(const std::string& path);

    const std::string& path() const;
    // The top object "/" (named "ABC").
    Object top() const;
    // The archive metadata ("_ai_AlembicVersion" ...).
    const MetaData& metadata() const;
    // The library version the file was written with, as MMmmpp.
    int32_t libraryVersion() const;

    // Time samplings, index 0 being the default; throws AlembicError for an index past them.
    std::size_t timeSamplingCount() const;
    const TimeSampling& timeSampling(std::size_t index) const;
    // The largest sample count of any property using the sampling (1 for constant ones), as
    // stored; throws AlembicError for an index past the samplings.
    std::size_t maxSampleCount(std::size_t index) const;

private:
    std::shared_ptr<const detail::ArchiveData> data_;
};

} // namespace velloran::abc
