#include "exchange/gltf/detail/StagedFiles.h"

#include "images/detail/filePath.h"
#include "strands/replaceFile.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace velloran::detail {

StagedFiles::~StagedFiles() {
    for (std::size_t k = moved_; k < staged_.size(); ++k) {
        std::error_code ignored;
        std::filesystem::remove(staged_[k].temporary, ignored);
    }
}

void StagedFiles::stage(const std::filesystem::path& target,
                        std::span<const std::span<const uint8_t>> runs) {
    const std::filesystem::path temporary = temporarySiblingPath(target);
    const std::string failure = "can't write " + utf8Text(temporary);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Nothing of ours is there when it cannot be opened: leave whatever is in its place.
    if (!out)
        throw std::runtime_error(failure);
    staged_.push_back({temporary, target});
    for (const std::span<const uint8_t> run : runs)
        out.write(reinterpret_cast<const char*>(run.data()),
                  static_cast<std::streamsize>(run.size()));
    out.flush();
    out.close();
    if (out.fail())
        throw std::runtime_error(failure);
}

void StagedFiles::commit() {
    while (moved_ < staged_.size()) {
        const Staged& next = staged_[moved_];
        // replaceFile removes the temporary when it fails; the destructor removes the rest.
        ++moved_;
        replaceFile(next.temporary, next.target);
    }
}

} // namespace velloran::detail
