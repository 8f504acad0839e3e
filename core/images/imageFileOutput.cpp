#include "images/imageFileOutput.h"

#include "images/detail/filePath.h"
#include "strands/replaceFile.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace velloran {

namespace detail {

void writeFileReplacing(const std::string& path,
                        std::initializer_list<std::span<const uint8_t>> parts,
                        const std::string& failure) {
    const std::filesystem::path target = filePath(path);
    const std::filesystem::path temporary = temporarySiblingPath(target);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Nothing of ours exists yet when the temporary cannot be opened: leave whatever is there.
    if (!out)
        throw std::runtime_error(failure);
    for (const std::span<const uint8_t> part : parts)
        out.write(reinterpret_cast<const char*>(part.data()),
                  static_cast<std::streamsize>(part.size()));
    out.flush();
    out.close();
    if (out.fail()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error(failure);
    }
    replaceFile(temporary, target);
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
