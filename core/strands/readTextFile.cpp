/*
 * Reads the file through stream-buffer iterators, which skip no whitespace, and opens it in binary
 * mode so that line endings stay unconverted.
 */
#include "strands/readTextFile.h"

#include "strands/utf8Path.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velloran {

std::string readTextFile(const std::string& path) {
    std::ifstream stream(pathFromUtf8(path), std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace velloran
