#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("velloran-replace-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

TEST_F(ReplaceFileTest, TemporarySiblingAppendsTmp) {
    EXPECT_EQ(temporarySiblingPath(dir / "groom.abc"), dir / "groom.abc.tmp");
}

TEST_F(ReplaceFileTest, MovesTheTemporaryOverAnAbsentOrPresentTarget) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        const fs::path target = dir / (present ? "present.groom" : "absent.groom");
        if (present)
            write(target, "old version");
        const fs::path temporary = temporarySiblingPath(target);
        write(temporary, "new version");
        replaceFile(temporary, target);
        EXPECT_EQ(read(target), "new version");
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST_F(ReplaceFileTest, FailureKeepsThePreviousTarget) {
    const fs::path target = dir / "scene \xC3\xA9.groom";
    write(target, "previous");
    // A missing temporary, and a target the move cannot replace (a non-empty folder).
    const fs::path folder = dir / "folder";
    fs::create_directories(folder / "inside");
    const struct {
        fs::path temporary;
        fs::path target;
        bool writeTemporary;
    } cases[] = {{dir / "missing.tmp", target, false}, {dir / "folder.tmp", folder, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        if (c.writeTemporary)
            write(c.temporary, "new");
        try {
            replaceFile(c.temporary, c.target);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("cannot replace '" + c.target.string() + "': ", 0), 0u)
                << message;
            EXPECT_GT(message.size(), ("cannot replace '" + c.target.string() + "': ").size());
        }
        EXPECT_FALSE(fs::exists(c.temporary));
    }
    EXPECT_EQ(read(target), "previous");
    EXPECT_TRUE(fs::exists(folder / "inside"));
}

} // namespace
} // namespace velloran
