#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// The input as one zlib stream (RFC 1950) whose deflate data is a single fixed-Huffman block,
// compressed in chunks of chunkSize bytes (0: 1 MiB) on the thread pool and joined. The bytes
// depend only on the input and the chunk size, never on the thread count.
std::vector<uint8_t> zlibCompress(std::span<const uint8_t> input, uint64_t chunkSize = 0);

// Appends the raw deflate data of the input to out; zlibCompress's engine.
void deflateParallel(std::span<const uint8_t> input, std::vector<uint8_t>& out,
                     uint64_t chunkSize = 0);

} // namespace velloran
