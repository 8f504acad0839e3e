/*
 * Maps a regular file for reading and copies parts of it out. The descriptor stays open beside the
 * mapping until destruction, because large copies read through it while small ones use memcpy on
 * the mapping.
 */
#include "exchange/alembic/detail/MappedFile.h"

#include "exchange/alembic/AlembicError.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::abc::detail {

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw AlembicError(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw AlembicError(std::strerror(error));
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty file keeps the null pointer and bytes() gives an
    // empty span.
    if (size_ > 0) {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            throw AlembicError(std::strerror(error));
        }
        data_ = static_cast<const uint8_t*>(p);
    }
    // When the constructor throws, the destructor does not run, so each failing path above closes
    // fd itself.
    fd_ = fd;
}

MappedFile::~MappedFile() {
    if (data_ != nullptr)
        ::munmap(const_cast<uint8_t*>(data_), size_);
    ::close(fd_);
}

void MappedFile::copy(std::span<const uint8_t> range, void* out) const {
    constexpr std::size_t small = std::size_t{1} << 16;
    constexpr std::size_t chunk = std::size_t{1} << 20;
    auto* to = static_cast<unsigned char*>(out);
    // An empty vector's data() may be null, and memcpy forbids null even for 0 bytes.
    if (range.empty())
        return;
    if (range.size() < small) {
        std::memcpy(to, range.data(), range.size());
        return;
    }
    // The file offset is the distance from the start of the mapping, so `range` must lie within
    // bytes().
    const auto offset = static_cast<off_t>(range.data() - data_);
    // The count rounds up: 2.5 MiB makes three chunks, the last of 0.5 MiB. pread takes an
    // explicit offset, so the threads can share one descriptor.
    parallelFor(0, (range.size() + chunk - 1) / chunk, [&](std::size_t k) {
        const std::size_t begin = k * chunk;
        const std::size_t size = std::min(chunk, range.size() - begin);
        std::size_t done = 0;
        // pread may return fewer bytes than asked for, and an interrupted call is repeated; end of
        // file or another error ends the loop.
        while (done < size) {
            const ssize_t n = ::pread(fd_, to + begin + done, size - done,
                                      offset + static_cast<off_t>(begin + done));
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        // The mapping holds the same bytes, should the file refuse a read.
        if (done < size)
            std::memcpy(to + begin + done, range.data() + begin + done, size - done);
    });
}

} // namespace velloran::abc::detail
