/*
 * Stages a single file's runs and then commits, so the target is replaced after its content is
 * written in full; a vector passes through as one span.
 */
#include "exchange/gltf/writeFileParts.h"

#include "exchange/gltf/detail/StagedFiles.h"
#include "images/detail/filePath.h"

namespace velloran {

void writeFileParts(const std::string& path, std::span<const std::span<const uint8_t>> runs) {
    detail::StagedFiles files;
    files.stage(detail::filePath(path), runs);
    files.commit();
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::span<const uint8_t> run(bytes);
    writeFileParts(path, {&run, 1});
}

} // namespace velloran
