/*
 * Appends bytes to a file through a 1 MiB buffer and can overwrite bytes at an earlier offset.
 * Appends gather in the buffer until the next piece would not fit, while pieces of 1 MiB and more
 * bypass it; patching and closing flush first. Destruction without close drops whatever is still
 * buffered.
 */
#include "exchange/alembic/detail/FileSink.h"

#include "exchange/alembic/AlembicError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velloran::abc::detail {

namespace {

// Small pieces (sizes, keys, headers, small samples) are gathered so that they do not cost a
// system call each.
constexpr std::size_t bufferCapacity = std::size_t{1} << 20;

} // namespace

FileSink::FileSink(const std::string& file, const std::string& name) : name_(name) {
    // A stale temporary is removed rather than truncated: file systems flush truncated files.
    ::unlink(file.c_str());
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw AlembicError("cannot create '" + name_ + "': " + std::strerror(errno));
    buffer_.reserve(bufferCapacity);
}

FileSink::~FileSink() { abandon(); }

void FileSink::fail(int error) {
    failed_ = true;
    throw AlembicError("cannot write '" + name_ + "': " + std::strerror(error));
}

void FileSink::checkUsable() const {
    if (failed_ || fd_ < 0)
        throw AlembicError("cannot write '" + name_ + "': an earlier write to the file failed");
}

void FileSink::writeAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // write may take only part of the data, so the loop goes on from where it stopped. A result of
    // 0 is reported as EIO, since retrying it might never end.
    while (size > 0) {
        const ssize_t written = ::write(fd_, p, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(written < 0 ? errno : EIO);
        p += written;
        size -= static_cast<std::size_t>(written);
    }
}

void FileSink::flush() {
    if (!buffer_.empty()) {
        writeAll(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void FileSink::append(const void* data, std::size_t size) {
    checkUsable();
    // Flushing first keeps the bytes in order when a large piece goes straight to the file, and
    // keeps the buffer within its reserved capacity.
    if (buffer_.size() + size > bufferCapacity)
        flush();
    if (size >= bufferCapacity) {
        writeAll(data, size);
    } else {
        const auto* p = static_cast<const unsigned char*>(data);
        buffer_.insert(buffer_.end(), p, p + size);
    }
    position_ += size;
}

void FileSink::patch(uint64_t offset, const void* data, std::size_t size) {
    checkUsable();
    // The bytes to patch may still be in the buffer. pwrite leaves the file offset alone, so later
    // appends continue at the end.
    flush();
    const ssize_t written = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (written != static_cast<ssize_t>(size))
        fail(written < 0 ? errno : EIO);
}

void FileSink::close() {
    checkUsable();
    flush();
    const int fd = fd_;
    // Cleared before the call, so that the destructor does not close the descriptor a second time
    // when close fails.
    fd_ = -1;
    if (::close(fd) != 0)
        fail(errno);
}

void FileSink::abandon() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

} // namespace velloran::abc::detail
