#pragma once

#include "images/writePng.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace velloran::testkit {

// The unit square as two triangles, UVs equal to x and y, and the colour set "c": green on
// triangle 0, white on triangle 1.
inline std::shared_ptr<ScalpMesh> uvScalp() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                    std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    scalp->setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    std::vector<ScalpMesh::Color> colors(3, {0, 1, 0, 1});
    colors.resize(6, {1, 1, 1, 1});
    scalp->setColorSet("c", colors);
    return scalp;
}

// A 2 x 2 RGBA PNG (red, green over blue, white) in a folder of its own, removed with the object.
class TexturePicture {
public:
    TexturePicture() {
        static std::atomic<int> serial{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("velloran-maps-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(folder_);
        write({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    }
    ~TexturePicture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TexturePicture(const TexturePicture&) = delete;
    TexturePicture& operator=(const TexturePicture&) = delete;

    void write(const std::vector<uint8_t>& rgba) const { writePngFile(path(), 2, 2, 4, rgba); }
    std::string folder() const { return folder_.string(); }
    std::string path() const { return (folder_ / "tint.png").string(); }

private:
    std::filesystem::path folder_;
};

} // namespace velloran::testkit
