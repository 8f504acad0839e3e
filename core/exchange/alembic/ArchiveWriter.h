#pragma once

#include "exchange/alembic/ObjectWriter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran::abc {

class TimeSampling;

namespace detail {
class WriterState;
}

// An Alembic archive (Ogawa) being written. The file grows under a temporary beside the target
// (temporarySiblingPath); close() completes it and moves it onto the target, so the target never
// holds a partial file. Destroying an unclosed writer removes the temporary and leaves the target
// as it was. Object and property writers taken from it stay usable until close or destruction;
// afterwards they throw AlembicError.
class ArchiveWriter {
public:
    // Throws AlembicError "cannot create '<path>': <reason>" when the temporary cannot be made.
    explicit ArchiveWriter(const std::string& path);
    ~ArchiveWriter();
    ArchiveWriter(ArchiveWriter&&) noexcept;
    ArchiveWriter& operator=(ArchiveWriter&&) noexcept;

    const std::string& path() const;

    // The index of the sampling in the archive: an equal one already added (index 0 is the
    // default, one second per sample from 0) or a new one. Throws AlembicError once closed.
    uint32_t addTimeSampling(const TimeSampling& sampling);

    // The top object "/", parent of every object of the archive.
    ObjectWriter top() const;

    // Writes the object tree and renames the temporary onto the target. Throws AlembicError
    // "cannot write '<path>': ..." or "cannot replace '<path>': ..."; on failure the temporary
    // is removed and the target keeps its previous content. The writer is closed afterwards
    // either way; a second call does nothing.
    void close();
    bool isOpen() const;

private:
    std::shared_ptr<detail::WriterState> state_;
};

} // namespace velloran::abc
