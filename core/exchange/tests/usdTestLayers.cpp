/*
 * Gives the USD tests a scratch folder, optional copies of their layers for a separate reader, and
 * a small line-based parser for time samples. Folder and copy names come from the running
 * googletest test, so those parts work only inside a test. Copies are made when the environment
 * variable names a folder; otherwise the keep functions do nothing. The parser relies on exact
 * indentation instead of understanding USD.
 */
#include "usdTestLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace velloran::test {
namespace {

std::string testName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would otherwise be taken for folders.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Binary mode keeps line feeds as they are. A failing ASSERT_TRUE returns from this void function
// only, so the calling test is marked failed but runs on.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The folder the reader's ctest entry asks for, or empty.
std::filesystem::path readerFolder() {
    const char* folder = std::getenv("VELLORAN_USD_LAYER_DIR");
    if (!folder || !*folder)
        return {};
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// Named after the test and a random number: builds of several presets may run it at once.
UsdTestFolder::UsdTestFolder()
    : path_(std::filesystem::path(::testing::TempDir()) /
            ("velloran_usd_" + testName() + "_" + std::to_string(std::random_device{}()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

UsdTestFolder::~UsdTestFolder() {
    // A test may have taken away the folder's write permission, which can keep its entries from
    // being deleted. The error_code overloads report file system errors without throwing, as an
    // exception leaving this destructor would end the program.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string UsdTestFolder::file(const std::string& name) const {
    // In C++20 u8string holds char8_t, so its bytes are copied over into a plain string.
    const std::u8string text = (path_ / name).u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string> UsdTestFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void keepLayerForReader(const std::filesystem::path& layer) {
    const std::filesystem::path folder = readerFolder();
    if (folder.empty())
        return;
    // A layer out.usda is kept as Suite.Test.out.usda, so a later layer of the same file name from
    // the same test replaces it.
    writeFile(folder / (testName() + "." + layer.filename().string()), readFile(layer));
}

void keepLayerTextForReader(const std::string& text) {
    const std::filesystem::path folder = readerFolder();
    if (!folder.empty())
        writeFile(folder / (testName() + ".usda"), text);
}

void keepRefusedLayer(const std::string& text) {
    const std::filesystem::path folder = readerFolder();
    if (!folder.empty())
        writeFile(folder / (testName() + ".refused.usda"), text);
}

std::vector<std::string> sampleLines(const std::string& layer, const std::string& declaration) {
    std::vector<std::string> lines;
    const std::string opening = "        " + declaration + ".timeSamples = {\n";
    std::size_t at = layer.find(opening);
    if (at == std::string::npos)
        return lines;
    at += opening.size();
    for (;;) {
        const std::size_t end = layer.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string line = layer.substr(at, end - at);
        if (line == "        }")
            break;
        // substr throws when its start lies beyond the end, hence the limit for lines shorter than
        // eight bytes.
        lines.push_back(line.substr(std::min<std::size_t>(8, line.size())));
        at = end + 1;
    }
    return lines;
}

std::size_t sampleValueCount(const std::string& line) {
    const std::size_t open = line.find('[');
    const std::size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close == open + 1)
        return 0;
    // Values are separated by commas outside parentheses: [(0.5, 0), (0, 0.5)] has three commas
    // but only one at depth 0, which makes two values. The empty list has already returned, since
    // a count starting at 1 would be wrong for it.
    std::size_t count = 1;
    int depth = 0;
    for (std::size_t k = open + 1; k < close; ++k) {
        if (line[k] == '(')
            ++depth;
        else if (line[k] == ')')
            --depth;
        else if (line[k] == ',' && depth == 0)
            ++count;
    }
    return count;
}

} // namespace velloran::test
