#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace velloran {

// Writes a finished image file: the bytes go to a temporary beside the target, which then
// replaces it in one step, so a failed write keeps the previous file. Throws
// std::runtime_error "cannot write '<path>'" when the temporary cannot be written (it is then
// removed) and "cannot replace '<path>': ..." when the move fails. The parts are written one
// after another, so a header and a large pixel area need not be joined first.
void openImageStream(const std::string& path,
                     std::initializer_list<std::span<const uint8_t>> parts);

// The same for PNG files, whose failure reads "can't write <path>".
void writeBytesFile(const std::string& path, std::span<const uint8_t> bytes);

namespace detail {

// The shared body of the writers: the parts in order into the temporary, then the move;
// `failure` is the message of a failed write.
void writeFileReplacing(const std::string& path,
                        std::initializer_list<std::span<const uint8_t>> parts,
                        const std::string& failure);

// The same with the header, then `blocks` blocks of bytes, each made by fill(block, bytes) into
// a reused buffer and written before the next is made, so the body is never held whole. A
// failing fill removes the temporary and its error propagates.
void writeFileReplacingBlocks(const std::string& path, std::span<const uint8_t> header,
                              std::size_t blocks,
                              const std::function<void(std::size_t, std::vector<uint8_t>&)>& fill,
                              const std::string& failure);

} // namespace detail
} // namespace velloran
