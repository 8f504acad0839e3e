#include "strands/replaceFile.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace velloran {

std::filesystem::path temporarySiblingPath(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

void replaceFile(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    // rename replaces an existing target atomically; removing the target first and retrying
    // would only lose the previous version when the move fails.
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (!error)
        return;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    const std::u8string name = target.u8string();
    throw std::runtime_error("cannot replace '" + std::string(name.begin(), name.end()) +
                             "': " + error.message());
}

} // namespace velloran
