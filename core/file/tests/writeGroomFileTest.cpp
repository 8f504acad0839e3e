/*
 * Checks the groom writer from two sides: the exact JSON text that groomFileJson returns, and what
 * is left on disk when writeGroomFile succeeds or fails. The text tests build a GroomFile, write
 * it, parse it back with parseGroomFile and compare the two records or their bytes. The disk tests
 * start from a target holding known text, make the save fail in a chosen way, then look at the
 * message, the old content and leftover temporaries. Some tests change process-wide state (locale,
 * file size limit, environment, capabilities) and put it back, since later tests run in the same
 * process.
 */
#include "file/writeGroomFile.h"

#include "file/GroomFileError.h"
#include "file/readGroomFile.h"
#include "groomFixtures.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <system_error>

#include <signal.h>
#include <sys/resource.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velloran {
namespace {

using filetest::TemporaryFolder;

// Turns the outcome of a call into a string, so that a test can compare the whole message in one
// line. Only GroomFileError is caught: another exception type escapes and fails the test, which
// also checks that the writer wraps what it throws.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const GroomFileError& error) {
        return error.what();
    }
    return "no error";
}

TEST(GroomFileJson, FormatAndVersionAloneWriteTheseBytes) {
    // The empty second argument gives no folder to resolve references against. The expected bytes
    // show which keys are written even when unset (guideCache as null, guides as []) and which are
    // left out, such as controls and maps.
    const GroomFile groom = parseGroomFile(R"({"format":"velloran.groom","version":1})", "");
    EXPECT_EQ(groomFileJson(groom),
              R"({"format":"velloran.groom","framesPerSecond":24.0,"graph":{},"guideCache":null,)"
              R"("guides":[],"hierarchy":null,"scalp":null,"scalpCache":null,"source":"",)"
              R"("units":"cm","upAxis":"Y","version":1})");
}

TEST(GroomFileJson, EveryMemberRoundTrips) {
    const GroomFile groom = filetest::everyMemberGroom();
    const std::string text = groomFileJson(groom);
    const GroomFile read = parseGroomFile(text, "");
    EXPECT_EQ(filetest::firstDifference(groom, read), "");
    // Writing the parsed record again must give identical bytes, so a load followed by a save does
    // not alter the file.
    EXPECT_EQ(groomFileJson(read), text);
    // Guide root coordinates are doubles of the floats; points are the floats' own texts.
    EXPECT_NE(text.find(R"("root":[1,0.10000000149011612,0.25])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("points":[0,0,0,0.1,1,0])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("framesPerSecond":29.97)"), std::string::npos) << text;
    // Compact output has no blanks between tokens. The search covers string values too, so a
    // fixture string with a space in it would fail here.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
}

TEST(GroomFileJson, JqAcceptsTheWrittenFile) {
    // The shell returns non-zero when it finds no jq, and the test is then skipped instead of
    // failed.
    if (std::system("command -v jq >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jq is not installed";
    TemporaryFolder folder;
    const std::string path = folder.file("a.groom");
    writeGroomFile(path, filetest::everyMemberGroom());
    // With -e, jq's exit status follows the result: a filter that yields false exits with 1, so
    // the status alone tells whether format and version are right. The single quotes keep the
    // shell from splitting the path.
    const std::string command =
        "jq -e '.format==\"velloran.groom\" and .version==1' '" + path + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// The writer puts placeholder strings where number arrays go and splices the arrays in afterwards.
// These names and values begin with the markers that markerOfAttempt gives for attempts 0 and 1,
// so the writer must reach a later marker to keep them as plain strings.
TEST(GroomFileJson, StringsThatLookLikePlaceholdersSurvive) {
    GroomFile groom = filetest::everyMemberGroom();
    groom.source = "@velloran.floats:0@";
    groom.units = "@velloran.floats:99@";
    // Object keys are strings in the dumped text as well, so they can look like placeholders just
    // as values can.
    groom.controls["@velloran.floats:1@"] = 1.0f;
    groom.maps["@velloran.floats:2@"] = {};
    groom.searchPaths.push_back("@velloran.floats~:0@");
    const GroomFile read = parseGroomFile(groomFileJson(groom), "");
    EXPECT_EQ(read.source, groom.source);
    EXPECT_EQ(read.units, groom.units);
    EXPECT_EQ(read.controls, groom.controls);
    EXPECT_EQ(read.searchPaths, groom.searchPaths);
    EXPECT_EQ(filetest::firstDifference(groom, read), "maps"); // the odd map name is repaired
}

// JSON has no NaN or infinity, and the JSON library writes them as null. Outside number arrays the
// save still succeeds and the reader decides what a null means: the default for a field, no entry
// for a control.
TEST(GroomFileJson, NonFiniteValuesOutsideArraysReadBackAsDefaults) {
    GroomFile groom = filetest::everyMemberGroom();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    groom.framesPerSecond = nan;
    groom.controls["broken"] = std::numeric_limits<float>::infinity();
    // The guide set is held through a shared pointer, so the test alters a copy and swaps it in.
    auto guides = std::make_shared<GuideSet>(*groom.guides);
    guides->guides[0].root.u = std::numeric_limits<float>::quiet_NaN();
    groom.guides = guides;
    const GroomFile read = parseGroomFile(groomFileJson(groom), "");
    EXPECT_EQ(read.framesPerSecond, 24.0);
    EXPECT_FALSE(read.controls.contains("broken"));
    EXPECT_EQ(read.guides->guides[0].root.u, 0.0f);
}

TEST(GroomFileJson, RefusesWhatCannotBeWritten) {
    // Index 4 in the expected message counts floats, not points: the NaN is the y of point 1, and
    // 3 * 1 + 1 = 4.
    GroomFile nanPoint;
    nanPoint.scalp = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, std::numeric_limits<float>::quiet_NaN(), 0}, {0, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    GroomFile badAxis;
    badAxis.upAxis = "y";
    GroomFile badHierarchy;
    badHierarchy.hierarchy = "{";
    GroomFile notUtf8;
    // The byte 0xff occurs nowhere in valid UTF-8, so the strict dump of the document throws.
    notUtf8.source = "\xff";
    GroomFile deep;
    // Balanced brackets make this valid JSON, so only the depth check can refuse it, with its own
    // message in place of a parser error.
    deep.hierarchy = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(errorOf([&] { groomFileJson(nanPoint); }),
              "groom file: 'scalp.points' holds a non-finite value at index 4");
    EXPECT_EQ(errorOf([&] { groomFileJson(badAxis); }),
              R"(groom file: upAxis is "Y" or "Z", not "y")");
    EXPECT_EQ(errorOf([&] {
                  // rfind with position 0 tests for a prefix. The rest of the message is the JSON
                  // library's wording, which the test does not fix.
                  groomFileJson(badHierarchy);
              }).rfind("groom file: invalid hierarchy JSON: ", 0),
              0u);
    EXPECT_EQ(errorOf([&] { groomFileJson(notUtf8); }).rfind("groom file: ", 0), 0u);
    EXPECT_EQ(errorOf([&] { groomFileJson(deep); }),
              "groom file: invalid hierarchy JSON: nested deeper than 512 levels");
}

// Printing through locale-aware functions would turn 29.97 into 29,97 under a German locale and
// break the JSON.
TEST(GroomFileJson, TheSameBytesUnderACommaLocale) {
    const std::string before = groomFileJson(filetest::everyMemberGroom());
    // A null locale argument only queries. The returned text may be overwritten by the next
    // setlocale call, hence the copy into a string.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string after = groomFileJson(filetest::everyMemberGroom());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(after, before);
}

// Gives each test a target that already holds "previous", so that a failed save can be told from
// one that truncated or replaced the file.
class WriteGroomFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.file("groom.groom");
        filetest::writeText(path_, "previous");
    }
    // The two halves of the promise for a failed save: the old bytes are still there, and no
    // temporary file stays beside them.
    void expectOldFileKept() const {
        EXPECT_EQ(filetest::readText(path_), "previous");
        EXPECT_TRUE(temporarySiblings(path_).empty());
    }

    TemporaryFolder folder_;
    std::string path_;
};

TEST_F(WriteGroomFile, ReplacesTheTargetWithTheText) {
    const GroomFile groom = filetest::everyMemberGroom();
    writeGroomFile(path_, groom);
    EXPECT_EQ(filetest::readText(path_), groomFileJson(groom));
    EXPECT_TRUE(temporarySiblings(path_).empty());
}

// Simulates a disk that stops taking data midway. With a file size limit of 64 bytes, the longer
// groom text cannot be written in full and the system reports EFBIG.
TEST_F(WriteGroomFile, AWriteCutOffLeavesThePreviousFile) {
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit lowered = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without extra rights.
    lowered.rlim_cur = 64;
    // Crossing the limit also raises SIGXFSZ, whose default action ends the process. It is ignored
    // before the limit drops, so that the write returns an error instead.
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    // The message is kept in a string and checked only after limit and handler are back, so the
    // checks and the test's own output do not run under the limit.
    const std::string error = errorOf([&] { writeGroomFile(path_, filetest::everyMemberGroom()); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "cannot write '" + path_ + "': " + std::generic_category().message(EFBIG));
    expectOldFileKept();
}

TEST_F(WriteGroomFile, FailuresLeaveThePreviousFile) {
    // This failure comes while the text is being built, before a file is opened.
    GroomFile nanPoint;
    nanPoint.scalp = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, std::numeric_limits<float>::quiet_NaN(), 0}, {0, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    EXPECT_EQ(errorOf([&] { writeGroomFile(path_, nanPoint); }),
              "groom file: 'scalp.points' holds a non-finite value at index 4");
    expectOldFileKept();

    // Here the temporary can be written but not moved over the target, because a file cannot
    // replace a folder. That gives the "cannot replace" message, and the temporary has to be
    // removed again.
    const std::string folderTarget = folder_.file("taken");
    std::filesystem::create_directories(folderTarget + "/inside");
    EXPECT_EQ(errorOf([&] {
                  writeGroomFile(folderTarget, GroomFile());
              }).rfind("cannot replace '" + folderTarget + "': ", 0),
              0u);
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget + "/inside"));
    EXPECT_TRUE(temporarySiblings(folderTarget).empty());

    // The parent folder does not exist. The save reports ENOENT and must not create the folder on
    // its own.
    const std::string missing = folder_.file("missing/groom.groom");
    EXPECT_EQ(errorOf([&] { writeGroomFile(missing, GroomFile()); }),
              "cannot write '" + missing + "': " + std::generic_category().message(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("missing")));
}

// A save whose temporary cannot be made beside the target, and the system's reason for it.
struct RefusedSave {
    // Used as the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Lays out what stands in the way under the folder; returns the path saved to.
    std::string (*arrange)(const TemporaryFolder& folder);
    // The errno value; the test turns it into text through generic_category and expects that text
    // at the end of the message.
    int error;
    // Only permissions stop it, which a process with the right to write anywhere (root) passes.
    bool byPermissions = false;
};

// GoogleTest finds this function by argument type and prints the case's name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const RefusedSave& save, std::ostream* out) { *out << save.name; }

// While alive, the calling thread has no right to write past a folder's permissions, which root
// has (CAP_DAC_OVERRIDE); without capabilities to drop it changes nothing.
class WithoutWriteOverride {
public:
    WithoutWriteOverride() {
#if defined(__linux__)
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the interface splits the capability sets over two 32-bit words.
        // CAP_DAC_OVERRIDE is number 1, so its bit lies in the first of them.
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(saved_), std::end(saved_), std::begin(lowered));
        // Only the effective set loses the bit. The permitted set keeps it, which is what allows
        // the destructor to bring it back.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        // Remembers whether the change took hold, so that the destructor restores only what was
        // really changed.
        dropped_ = ::syscall(SYS_capset, &header_, lowered) == 0;
#endif
    }
    ~WithoutWriteOverride() {
#if defined(__linux__)
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
#endif
    }
    // A copy would restore the rights when it is destroyed, while the first object is still meant
    // to hold them back.
    WithoutWriteOverride(const WithoutWriteOverride&) = delete;
    WithoutWriteOverride& operator=(const WithoutWriteOverride&) = delete;

private:
#if defined(__linux__)
    // Process id 0 stands for the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
    bool dropped_ = false;
#endif
};

// Whether this process can create a file in the folder, whatever its permissions say.
bool writesInto(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / "probe";
    // The temporary stream is closed at the end of this statement, before the probe is removed.
    const bool made = std::ofstream(probe).good();
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return made;
}

const RefusedSave refusedSaves[] = {
    {"AReadOnlyFolder",
     [](const TemporaryFolder& folder) {
         // The folder and its old file must be made before the permissions are taken away, since
         // nothing can be created in it afterwards.
         std::filesystem::create_directory(folder.file("locked"));
         filetest::writeText(folder.file("locked/groom.groom"), "previous");
         // Read and execute rights still let the test look up and read the old file; without the
         // write right no temporary can be created beside it.
         std::filesystem::permissions(folder.file("locked"),
                                      std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
         return folder.file("locked/groom.groom");
     },
     EACCES, true},
    {"AParentThatIsAFile",
     [](const TemporaryFolder& folder) {
         filetest::writeText(folder.file("notes"), "a file");
         return folder.file("notes/groom.groom");
     },
     ENOTDIR},
    {"AFileWhereAFolderShouldBe",
     [](const TemporaryFolder& folder) {
         // The file stands two levels above the target here, so the path breaks earlier than in
         // the case before, with the same reason.
         filetest::writeText(folder.file("notes"), "a file");
         return folder.file("notes/maps/groom.groom");
     },
     ENOTDIR},
};

class WriteGroomFileRefused : public ::testing::TestWithParam<RefusedSave> {
protected:
    void TearDown() override {
        // A read-only folder cannot be emptied: its permissions come back first.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path(), ignored))
            if (entry.is_directory(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
    }

    TemporaryFolder folder_;
};

TEST_P(WriteGroomFileRefused, NamesTheFileAndTheReasonAndLeavesWhatWasThere) {
    const RefusedSave& save = GetParam();
    // Runs before the rights are dropped, so laying out the case is not itself hindered.
    const std::string path = save.arrange(folder_);
    // Lives until the end of the test body, so the save runs without the override while TearDown
    // has it again.
    const WithoutWriteOverride unprivileged;
    // Only the permission case needs the probe; the others fail whatever rights the process has.
    if (save.byPermissions && writesInto(std::filesystem::path(path).parent_path()))
        GTEST_SKIP() << "this process writes into a read-only folder (it has the right to write "
                        "anywhere and cannot give it up)";
    std::error_code error;
    // The overload with an error code does not throw. A path that leads through a plain file
    // counts as not existing, so existed is false for the two ENOTDIR cases.
    const bool existed = std::filesystem::exists(path, error);
    const std::string before = existed ? filetest::readText(path) : "";
    EXPECT_EQ(errorOf([&] { writeGroomFile(path, GroomFile()); }),
              "cannot write '" + path + "': " + std::generic_category().message(save.error));
    EXPECT_EQ(std::filesystem::exists(path, error), existed);
    if (existed) {
        EXPECT_EQ(filetest::readText(path), before);
    }
    EXPECT_TRUE(temporarySiblings(path).empty());
}

INSTANTIATE_TEST_SUITE_P(FailingSaves, WriteGroomFileRefused, ::testing::ValuesIn(refusedSaves),
                         [](const ::testing::TestParamInfo<RefusedSave>& info) {
                             // Gives names such as
                             // FailingSaves/WriteGroomFileRefused.<test>/AReadOnlyFolder in place
                             // of a bare index.
                             return std::string(info.param.name);
                         });

TEST_F(WriteGroomFile, ReferencesKeepTheirStoredForm) {
    ::setenv("VELLORAN_TEST_PROJ", "/projects/p", 1);
    const std::string text =
        R"({"format":"velloran.groom","scalpCache":{"file":"$VELLORAN_TEST_PROJ/caches/s.abc"},)"
        R"("guideCache":{"file":"caches/g.abc"},"cardBake":{"prefix":"bakes/c"},)"
        R"("simCaches":{"Simulate1":{"file":"caches/sim.abc"}},"source":"@velloran.floats:0@"})";
    filetest::writeText(path_, text);
    // Reading from a path resolves references: the variable is expanded and relative paths are
    // joined to the groom's folder. The record then holds full paths, and the writer must still
    // find its way back to the stored text.
    GroomFile groom = readGroomFile(path_);
    EXPECT_EQ(groom.scalpCache.file, "/projects/p/caches/s.abc");
    EXPECT_EQ(groom.guideCache.file, folder_.file("caches/g.abc"));
    EXPECT_EQ(groom.cardBake.prefix, folder_.file("bakes/c"));
    writeGroomFile(path_, groom);
    const std::string written = filetest::readText(path_);
    EXPECT_NE(written.find(R"({"file":"$VELLORAN_TEST_PROJ/caches/s.abc","object":""})"),
              std::string::npos)
        << written;
    // Parsed with an empty folder, relative references stay as they stand in the file, so the
    // checks below see "caches/g.abc" and not a joined path.
    const GroomFile again = parseGroomFile(written, "");
    EXPECT_EQ(again.scalpCache.file, "/projects/p/caches/s.abc");
    EXPECT_EQ(again.guideCache.file, "caches/g.abc");
    EXPECT_EQ(again.cardBake.prefix, "bakes/c");
    EXPECT_EQ(again.simCaches.at("Simulate1").file, "caches/sim.abc");
    EXPECT_EQ(again.source, "@velloran.floats:0@");
    // A reference changed after reading is written as the new path.
    groom.guideCache.file = "/elsewhere/g.abc";
    EXPECT_EQ(parseGroomFile(groomFileJson(groom), "").guideCache.file, "/elsewhere/g.abc");
    ::unsetenv("VELLORAN_TEST_PROJ");
}

} // namespace
} // namespace velloran
