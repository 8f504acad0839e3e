/*
 * Spools the samples of one attribute to a file and later copies them into the layer. Text of the
 * first frame collects in held_, and later text goes to the stream and is counted in appended_.
 * commitFrame marks the bytes that may be used, and stitch copies no more than those. Write errors
 * stay in the stream's state until check or flush turns them into a UsdError.
 */
#include "exchange/detail/UsdSampleSpool.h"

#include "exchange/UsdError.h"
#include "strands/utf8Path.h"

#include <algorithm>

namespace velloran::detail {
namespace {

[[noreturn]] void failWrite(const std::filesystem::path& path) {
    throw UsdError("cannot write '" + utf8FromPath(path) + "'");
}

} // namespace

UsdSampleSpool::UsdSampleSpool(std::string declaration, std::string metadata,
                               std::filesystem::path path)
    : declaration_(std::move(declaration)), metadata_(std::move(metadata)), path_(std::move(path)) {
    stream_.open(path_, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!stream_.is_open())
        failWrite(path_);
}

void UsdSampleSpool::append(std::string_view text, bool firstFrame) {
    if (firstFrame) {
        held_.emplace_back(text);
        return;
    }
    stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Counts only what goes to the stream, so held text adds nothing until writeHeldFrame sends it
    // through here again.
    appended_ += text.size();
}

// Held pieces are moved, not appended to one text: a first frame of gigabytes would otherwise
// be copied again at every doubling of that text.
void UsdSampleSpool::appendPiece(std::string& piece, bool firstFrame) {
    if (firstFrame)
        held_.push_back(std::move(piece));
    else
        append(piece, false);
}

void UsdSampleSpool::check() const {
    if (stream_.fail())
        failWrite(path_);
}

void UsdSampleSpool::writeHeldFrame() {
    for (const std::string& text : held_)
        append(text, false);
    // The flush comes before the commit and the release: if it throws, committed_ is unchanged and
    // held_ still has the frame.
    flush();
    commitFrame();
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<std::string>().swap(held_);
}

void UsdSampleSpool::flush() {
    stream_.flush();
    check();
}

void UsdSampleSpool::stitch(std::ostream& out, std::vector<char>& copyBuffer) {
    // Closing first pushes buffered bytes to the file, so that the read below can see them.
    closeFile();
    if (!metadata_.empty())
        out << "        " << declaration_ << " (\n            " << metadata_ << "\n        )\n";
    out << "        " << declaration_ << ".timeSamples = {\n";
    // Text is still held here only if writeHeldFrame never completed, as with a single frame.
    for (const std::string& text : held_)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::vector<std::string>().swap(held_);
    // Unbuffered: each read goes straight into copyBuffer instead of through a stream buffer.
    std::ifstream in;
    // Has to precede open, because an already opened file buffer may ignore the request.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path_, std::ios::in | std::ios::binary);
    // With 300 bytes appended and 200 committed, only the first 200 are copied and the unfinished
    // frame is left behind.
    uint64_t left = in.is_open() ? committed_ : 0;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<uint64_t>(left, static_cast<uint64_t>(copyBuffer.size())));
        in.read(copyBuffer.data(), static_cast<std::streamsize>(want));
        const std::streamsize got = in.gcount();
        // Ends the loop when the file is shorter than expected or cannot be read, and also when
        // copyBuffer is empty.
        if (got <= 0)
            break;
        out.write(copyBuffer.data(), got);
        left -= static_cast<uint64_t>(got);
    }
    out << "        }\n";
}

void UsdSampleSpool::closeFile() noexcept {
    if (stream_.is_open())
        stream_.close();
}

void UsdSampleSpool::remove() noexcept {
    // The stream is closed first because Windows refuses to delete a file that is open in this
    // way.
    closeFile();
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, so a failed deletion
    // is passed over.
    std::filesystem::remove(path_, ignored);
}

} // namespace velloran::detail
