#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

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

} // namespace detail
} // namespace velloran
