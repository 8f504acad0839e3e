/*
 * Forwards archive writing to one WriterState, shared with the object writers handed out by top.
 * Samplings and objects are added first, then close completes the file.
 */
#include "exchange/alembic/ArchiveWriter.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/WriterState.h"

namespace velloran::abc {

ArchiveWriter::ArchiveWriter(const std::string& path)
    : state_(std::make_shared<detail::WriterState>(path)) {}

// A moved-from writer has a null state_, so discard runs only for the writer that still owns an
// archive.
ArchiveWriter::~ArchiveWriter() {
    // Handles may outlive the writer; the archive ends here all the same.
    if (state_)
        state_->discard();
}

ArchiveWriter::ArchiveWriter(ArchiveWriter&&) noexcept = default;
ArchiveWriter& ArchiveWriter::operator=(ArchiveWriter&&) noexcept = default;

const std::string& ArchiveWriter::path() const { return state_->path(); }

uint32_t ArchiveWriter::addTimeSampling(const TimeSampling& sampling) {
    return state_->addTimeSampling(sampling);
}

ObjectWriter ArchiveWriter::top() const { return ObjectWriter(state_, &state_->top()); }

void ArchiveWriter::close() { state_->close(); }

bool ArchiveWriter::isOpen() const { return !state_->isClosed(); }

} // namespace velloran::abc
