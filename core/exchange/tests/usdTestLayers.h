#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace velloran::test {

// An empty folder of the running test's own, removed with everything in it at the end.
class UsdTestFolder {
public:
    UsdTestFolder();
    ~UsdTestFolder();
    UsdTestFolder(const UsdTestFolder&) = delete;
    UsdTestFolder& operator=(const UsdTestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 path of a file in the folder.
    std::string file(const std::string& name) const;
    // The names of the folder's entries, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Hands a layer the test wrote to the independent reader: a copy named after the test goes
// into the folder VELLORAN_USD_LAYER_DIR names, when that is set (the reader's ctest entry
// sets it). keepRefusedLayer keeps a text the reader must refuse.
void keepLayerForReader(const std::filesystem::path& layer);
void keepLayerTextForReader(const std::string& text);
void keepRefusedLayer(const std::string& text);

// The sample lines of the attribute declared exactly so ("float[] widths"), in frame order,
// without their eight-blank indent and line feed; empty when the layer has no such block.
std::vector<std::string> sampleLines(const std::string& layer, const std::string& declaration);

// The number of values in a sample line (a tuple counts once).
std::size_t sampleValueCount(const std::string& line);

} // namespace velloran::test
