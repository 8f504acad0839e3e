#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::detail {

// One animated attribute of a USD layer: its declaration ("point3f[] points"), an optional
// metadata line, and its time samples spooled to a file beside the target, one line per frame.
// The first frame's line is held in memory until the second frame moves it to the file, and
// only the bytes of complete frames are ever stitched into the layer, so a frame that failed
// half-way never reaches it.
class UsdSampleSpool {
public:
    // Creates or truncates the file; throws UsdError "cannot write '<path>'".
    UsdSampleSpool(std::string declaration, std::string metadata, std::filesystem::path path);
    UsdSampleSpool(const UsdSampleSpool&) = delete;
    UsdSampleSpool& operator=(const UsdSampleSpool&) = delete;

    // Appends sample text to the held first frame (firstFrame) or to the file.
    void append(std::string_view text, bool firstFrame);
    // The same for a formatted piece, which the held first frame takes over without a copy
    // (the piece is left empty); later frames write it and leave it as it was.
    void appendPiece(std::string& piece, bool firstFrame);
    // Throws UsdError "cannot write '<path>'" once the file's stream has failed.
    void check() const;
    // Moves the held first frame into the file; it stays held when that fails (then throws).
    void writeHeldFrame();
    // Hands the stream's buffer to the file, then checks.
    void flush();
    // Everything appended so far belongs to complete frames.
    void commitFrame() { committed_ = appended_; }
    // Closes the file and writes the attribute's block into out: the declaration with its
    // metadata, then the declaration with the samples of the complete frames, copied through
    // copyBuffer. A file that cannot be read back contributes no samples; raises nothing.
    void stitch(std::ostream& out, std::vector<char>& copyBuffer);
    // Closes the stream, keeping the file for stitching: frees the file handle once no more
    // frames will come.
    void closeFile() noexcept;
    // Closes the stream if open and deletes the file; never fails.
    void remove() noexcept;

    const std::filesystem::path& path() const { return path_; }
    std::ostream& stream() { return stream_; }

private:
    std::string declaration_;
    std::string metadata_;
    std::filesystem::path path_;
    std::ofstream stream_;
    std::vector<std::string> held_; // the first frame's text, in order
    uint64_t appended_ = 0;         // bytes handed to the stream
    uint64_t committed_ = 0;        // of those, the bytes of complete frames
};

} // namespace velloran::detail
