/*
 * Writes image files through one helper that passes a body callback to the routine replacing the
 * target by a temporary, and turns a failed temporary write into the message the caller chose. One
 * writer streams ready parts in order, the other a header and then blocks made one by one; the two
 * public functions differ in their failure text.
 */
#include "images/imageFileOutput.h"

#include "images/detail/filePath.h"
#include "strands/replaceFile.h"

#include <ostream>
#include <stdexcept>

namespace velloran {

namespace detail {

namespace {

// The body into the temporary beside the target, then the move onto the target.
void writeReplacing(const std::string& path, const std::function<void(std::ostream&)>& body,
                    const std::string& failure) {
    try {
        // The qualified name is needed: inside detail the plain one finds the overload that takes
        // parts and hides this one.
        velloran::writeFileReplacing(filePath(path), body);
    } catch (const TemporaryWriteError&) {
        throw std::runtime_error(failure);
    }
}

void writeSpan(std::ostream& out, std::span<const uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void writeFileReplacing(const std::string& path,
                        std::initializer_list<std::span<const uint8_t>> parts,
                        const std::string& failure) {
    writeReplacing(
        path,
        [&](std::ostream& out) {
            for (const std::span<const uint8_t> part : parts)
                writeSpan(out, part);
        },
        failure);
}

void writeFileReplacingBlocks(const std::string& path, std::span<const uint8_t> header,
                              std::size_t blocks,
                              const std::function<void(std::size_t, std::vector<uint8_t>&)>& fill,
                              const std::string& failure) {
    writeReplacing(
        path,
        [&](std::ostream& out) {
            writeSpan(out, header);
            std::vector<uint8_t> bytes;
            // A stream in a failed state ends the loop, so no more blocks are made for a file that
            // can't be finished.
            for (std::size_t block = 0; block < blocks && out; ++block) {
                // The buffer still holds the previous block on entry, so fill has to replace its
                // contents, not append to them.
                fill(block, bytes);
                writeSpan(out, bytes);
            }
        },
        failure);
}

} // namespace detail

void openImageStream(const std::string& path,
                     std::initializer_list<std::span<const uint8_t>> parts) {
    detail::writeFileReplacing(path, parts, "cannot write '" + path + "'");
}

void writeBytesFile(const std::string& path, std::span<const uint8_t> bytes) {
    detail::writeFileReplacing(path, {bytes}, "can't write " + path);
}

} // namespace velloran
