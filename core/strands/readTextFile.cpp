#include "strands/readTextFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velloran {

std::string readTextFile(const std::string& path) {
    std::ifstream stream(std::filesystem::path(std::u8string(path.begin(), path.end())),
                         std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace velloran
