/*
 * Answers each query from one shared ArchiveData, which openArchive fills on construction. The top
 * object gets that shared owner along with a pointer into it, so the pointer stays valid after the
 * Archive is gone.
 */
#include "exchange/alembic/Archive.h"

#include "exchange/alembic/detail/ArchiveData.h"

namespace velloran::abc {

Archive::Archive(const std::string& path) : data_(detail::openArchive(path)) {}

const std::string& Archive::path() const { return data_->path; }

Object Archive::top() const { return Object(data_, &data_->top); }

const MetaData& Archive::metadata() const { return data_->metadata; }

int32_t Archive::libraryVersion() const { return data_->libraryVersion; }

std::size_t Archive::timeSamplingCount() const { return data_->samplings.size(); }

const TimeSampling& Archive::timeSampling(std::size_t index) const {
    if (index >= data_->samplings.size())
        data_->fail("there is no time sampling " + std::to_string(index));
    return data_->samplings[index];
}

std::size_t Archive::maxSampleCount(std::size_t index) const {
    // Called only for its range check, which rejects a bad index before maxSamples is read.
    timeSampling(index);
    return data_->maxSamples[index];
}

} // namespace velloran::abc
