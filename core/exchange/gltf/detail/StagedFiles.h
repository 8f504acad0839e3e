#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace velloran::detail {

// The files of one export: each is written completely to its temporary sibling first, and only
// when all are written are they moved onto their names, in the order they were staged. Whatever
// temporary has not been moved when the batch is dropped is removed, so a failed write leaves
// every previous file whole and no temporary behind.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes the runs, in order, to the target's temporary sibling and checks the stream after
    // closing it. Throws std::runtime_error "can't write " + the temporary path (UTF-8, no
    // quotes) when it cannot be created or written; a partly written temporary is removed.
    void stage(const std::filesystem::path& target, std::span<const std::span<const uint8_t>> runs);

    // Moves the staged temporaries onto their targets with replaceFile, whose error passes
    // through.
    void commit();

private:
    struct Staged {
        std::filesystem::path temporary;
        std::filesystem::path target;
    };
    std::vector<Staged> staged_;
    std::size_t moved_ = 0;
};

} // namespace velloran::detail
