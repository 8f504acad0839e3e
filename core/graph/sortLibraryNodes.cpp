#include "graph/sortLibraryNodes.h"

#include "strands/asciiText.h"

#include <algorithm>
#include <string_view>

namespace velloran {

namespace {

// -1, 0 or 1 as the lower-cased texts compare byte by byte.
int compareFolded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < common; ++k) {
        const unsigned char x = static_cast<unsigned char>(asciiLower(a[k]));
        const unsigned char y = static_cast<unsigned char>(asciiLower(b[k]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

bool libraryNodeLess(const LibraryNode& a, const LibraryNode& b) {
    if (const int order = compareFolded(a.label, b.label); order != 0)
        return order < 0;
    // std::string compares through char_traits<char>, which orders bytes as unsigned.
    return a.id < b.id;
}

void sortLibraryNodes(std::vector<LibraryNode>& nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), libraryNodeLess);
}

} // namespace velloran
