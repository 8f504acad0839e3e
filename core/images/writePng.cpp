/*
 * Encodes 8-bit pixels as a PNG without compressing them, wrapping the rows in stored deflate
 * blocks inside one IDAT chunk. writePng works out the stream length first, because StoredBlocks
 * needs it to mark the final block, then feeds the rows through and appends the checksum.
 * writePngFile saves the same bytes to disk.
 */
#include "images/writePng.h"

#include "images/adler32.h"
#include "images/detail/pngChunks.h"
#include "images/imageFileOutput.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

// The largest length that fits the 16-bit length field of a stored block.
constexpr std::size_t storedBlockLimit = 65535;

// Copies the filtered stream into stored deflate blocks cut every 65,535 bytes, whatever the
// rows, summing the Adler-32 on the way.
class StoredBlocks {
public:
    // streamSize must equal the total later passed to append. With less data the last block stays
    // incomplete; with more, append would keep opening empty blocks and not finish.
    StoredBlocks(std::vector<uint8_t>& out, std::size_t streamSize)
        : out_(out), left_(streamSize) {}

    void append(const uint8_t* data, std::size_t size) {
        sum_.update(data, size);
        while (size > 0) {
            if (blockLeft_ == 0)
                startBlock();
            const std::size_t n = std::min(size, blockLeft_);
            out_.insert(out_.end(), data, data + n);
            data += n;
            size -= n;
            blockLeft_ -= n;
        }
    }
    uint32_t adler() const { return sum_.value(); }

private:
    void startBlock() {
        // The whole block is claimed from left_ up front, so left_ reaching 0 marks this block as
        // final. A 70,000-byte stream gives 65,535 bytes with flag 0, then 4,465 with flag 1.
        const std::size_t length = std::min(storedBlockLimit, left_);
        left_ -= length;
        const auto len = static_cast<uint16_t>(length);
        const auto nlen = static_cast<uint16_t>(~len);
        out_.insert(out_.end(), {static_cast<uint8_t>(left_ == 0 ? 1 : 0),
                                 static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                                 static_cast<uint8_t>(nlen), static_cast<uint8_t>(nlen >> 8)});
        blockLeft_ = length;
    }

    std::vector<uint8_t>& out_;
    std::size_t left_;          // stream bytes not yet given a block
    std::size_t blockLeft_ = 0; // bytes still to copy into the current block
    detail::Adler32 sum_;
};

} // namespace

std::vector<uint8_t> writePng(int32_t width, int32_t height, int32_t channels,
                              const std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4)
        throw std::runtime_error("writePng: bad size or channels");
    const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    if (pixels.size() != rowBytes * static_cast<std::size_t>(height))
        throw std::runtime_error("writePng: pixel count does not match the size");
    // Each row gains one filter byte. A 100 x 300 RGB image gives 301 x 300 = 90,300 bytes, which
    // needs 2 blocks.
    const std::size_t streamSize = (rowBytes + 1) * static_cast<std::size_t>(height);
    const std::size_t blocks = (streamSize + storedBlockLimit - 1) / storedBlockLimit;

    std::vector<uint8_t> out;
    // Each block header takes 5 bytes. The 63 covers the signature (8), IHDR (25), IDAT framing
    // (12), zlib header (2), Adler-32 (4) and IEND (12).
    out.reserve(streamSize + 5 * blocks + 63);
    detail::appendPngHeader(out, width, height, 8, channels);
    const std::size_t idat = out.size();
    // The four zeros hold the place of the chunk length, and idat remembers where they are for
    // finishPngChunk. The last two bytes are the zlib header.
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x78, 0x01});
    StoredBlocks stored(out, streamSize);
    const uint8_t none = 0;
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        // Filter type 0 leaves the row unchanged. It goes through append because the checksum
        // covers filter bytes too.
        stored.append(&none, 1);
        stored.append(pixels.data() + row * rowBytes, rowBytes);
    }
    detail::appendBigEndian32(out, stored.adler());
    detail::finishPngChunk(out, idat);
    detail::appendPngEnd(out);
    return out;
}

void writePngFile(const std::string& path, int32_t width, int32_t height, int32_t channels,
                  const std::vector<uint8_t>& pixels) {
    writeBytesFile(path, writePng(width, height, channels, pixels));
}

} // namespace velloran
