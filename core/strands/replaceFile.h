#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <vector>

namespace velloran {

// A temporary of an atomic replace that could not be written or flushed to disk:
// "cannot write '<target>'", then the system's reason when it gave one.
class TemporaryWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A name for the temporary of a replace of target, new on every call ("<name>.<unique>.tmp"),
// in the folder of the file the target names (symbolic links followed), so that two writers of
// one file never share a temporary and the final move never crosses a volume.
std::filesystem::path temporarySiblingPath(const std::filesystem::path& target);

// The temporaries temporarySiblingPath names beside target that exist now (of writes still
// running, or left by a crash), in name order.
std::vector<std::filesystem::path> temporarySiblings(const std::filesystem::path& target);

// Flushes the completely written temporary to disk, gives it the permissions of the file it
// replaces and moves it onto the file the target names in one step: a symbolic link keeps
// pointing where it pointed. On failure removes the temporary, leaves the target as it was and
// throws: TemporaryWriteError "cannot write '<target>': <system message>" when the flush fails,
// std::runtime_error "cannot replace '<target>': <system message>" when the move does.
void replaceFile(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Writes a file whole through a temporary sibling that replaceFile then moves over it: body
// writes the content. Throws TemporaryWriteError "cannot write '<target>': <system message>"
// when the temporary cannot be opened or written, what body throws, and replaceFile's error;
// the temporary is removed in every case.
void writeFileReplacing(const std::filesystem::path& target,
                        const std::function<void(std::ostream&)>& body);

} // namespace velloran
