/*
 * Gives each test a temporary folder and deletes it afterwards. The first testFolder() call
 * registers a listener and makes the folder; later calls in the same test return the same one. The
 * listener clears it when the test ends, so the next test starts anew.
 */
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace velloran::test {
namespace {

std::mutex folderMutex;
std::optional<std::filesystem::path> currentFolder;

// Takes folderMutex itself, so it must not be called with the lock held. Errors while deleting are
// dropped.
void removeCurrentFolder() {
    const std::lock_guard lock(folderMutex);
    if (!currentFolder)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(*currentFolder, ignored);
    currentFolder.reset();
}

class FolderRemover : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { removeCurrentFolder(); }
    // Catches a folder made outside a running test, for which no OnTestEnd follows.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { removeCurrentFolder(); }
};

std::string folderName() {
    std::string name = "velloran_";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string(info->test_suite_name()) + "_" + info->name() + "_";
    name += std::to_string(getpid());
    // Parameterised tests' names hold slashes.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

} // namespace

// The reference points into currentFolder and ends with the test; copy the path to keep it longer.
const std::filesystem::path& testFolder() {
    // GoogleTest owns the listener once appended.
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FolderRemover);
        return true;
    }();
    (void)listening;
    const std::lock_guard lock(folderMutex);
    if (!currentFolder) {
        currentFolder = std::filesystem::temp_directory_path() / folderName();
        // Clears leftovers of an earlier process that had the same id.
        std::filesystem::remove_all(*currentFolder);
        std::filesystem::create_directories(*currentFolder);
    }
    return *currentFolder;
}

} // namespace velloran::test
