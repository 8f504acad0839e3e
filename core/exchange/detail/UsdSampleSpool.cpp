#include "exchange/detail/UsdSampleSpool.h"

#include "exchange/UsdError.h"
#include "exchange/detail/utf8Path.h"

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
        held_.append(text);
        return;
    }
    stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
    appended_ += text.size();
}

void UsdSampleSpool::check() const {
    if (stream_.fail())
        failWrite(path_);
}

void UsdSampleSpool::writeHeldFrame() {
    append(held_, false);
    heldInFile_ = true;
    check();
}

void UsdSampleSpool::flush() {
    stream_.flush();
    check();
}

void UsdSampleSpool::commitFrame() {
    committed_ = appended_;
    if (heldInFile_) {
        std::string().swap(held_);
        heldInFile_ = false;
    }
}

void UsdSampleSpool::stitch(std::ostream& out, std::vector<char>& copyBuffer) {
    closeFile();
    if (!metadata_.empty())
        out << "        " << declaration_ << " (\n            " << metadata_ << "\n        )\n";
    out << "        " << declaration_ << ".timeSamples = {\n";
    out.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    std::string().swap(held_);
    std::ifstream in(path_, std::ios::in | std::ios::binary);
    uint64_t left = in.is_open() ? committed_ : 0;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<uint64_t>(left, static_cast<uint64_t>(copyBuffer.size())));
        in.read(copyBuffer.data(), static_cast<std::streamsize>(want));
        const std::streamsize got = in.gcount();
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
    closeFile();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace velloran::detail
