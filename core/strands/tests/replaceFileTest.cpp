#include "strands/replaceFile.h"

#include "strands/detail/replaceFileSynced.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace velloran {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    // The folder name joins the test's name and the process id, so tests running at the same time
    // do not share files.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("velloran-replace-") + info->name() + "-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by a run that was cut short may already exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream closes at the end of the statement, so a later read or move sees the full text.
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

TEST_F(ReplaceFileTest, TemporariesAreNewOnEveryCallBesideTheFileTheTargetNames) {
    const fs::path target = dir / "groom.abc";
    // Neither path is created here; two calls must differ even though no file exists yet to
    // collide with.
    const fs::path a = temporarySiblingPath(target);
    const fs::path b = temporarySiblingPath(target);
    EXPECT_NE(a, b);
    for (const fs::path& temporary : {a, b}) {
        EXPECT_EQ(temporary.parent_path(), dir);
        EXPECT_EQ(temporary.filename().string().rfind("groom.abc.", 0), 0u) << temporary;
        EXPECT_EQ(temporary.extension(), ".tmp");
    }
    // Other files that look alike are no temporaries of the target.
    for (const fs::path& path :
         {a, b, dir / "groom.abc.tmp.bak", dir / "groom.abcd.1.tmp", dir / "groom.abc.notes.tmp"})
        write(path, "x");
    // The list comes back in ascending order, hence min and max. The three decoys have a wrong
    // ending, a longer target name, and a middle part that is not one a temporary gets.
    EXPECT_EQ(temporarySiblings(target), (std::vector<fs::path>{std::min(a, b), std::max(a, b)}));

    // Beside the file a link names, so the move stays on the file's volume.
    fs::create_directories(dir / "real");
    // The link text is relative to the link's own folder, and the file it names does not exist.
    // The temporary must still go to "real".
    fs::create_symlink("real/groom.abc", dir / "link.abc");
    EXPECT_EQ(temporarySiblingPath(dir / "link.abc").parent_path(), dir / "real");
}

TEST_F(ReplaceFileTest, TwoWritersOfOneFileKeepTheirOwnTemporaries) {
    const fs::path target = dir / "scene.groom";
    const fs::path first = temporarySiblingPath(target);
    const fs::path second = temporarySiblingPath(target);
    write(first, "first");
    write(second, "second");
    // The second writer's temporary has to survive this move, or its own replacement below would
    // have nothing to move.
    replaceFile(first, target);
    EXPECT_EQ(read(target), "first");
    replaceFile(second, target);
    EXPECT_EQ(read(target), "second");
    EXPECT_TRUE(temporarySiblings(target).empty());
}

TEST_F(ReplaceFileTest, TheReplacedFileKeepsItsPermissionsAndLinksTheirTarget) {
    const fs::path plain = dir / "plain.groom";
    write(plain, "old");
    // With the usual umask of 022 a new file would also be readable by others, so a mode taken
    // from the temporary would show up.
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directories(dir / "kept");
    write(dir / "kept/linked.groom", "old");
    fs::create_symlink("kept/linked.groom", dir / "relative.groom");
    // Two hops: this link names another link, which names the file. Replacing the first thing
    // found would destroy the inner link.
    fs::create_symlink(dir / "relative.groom", dir / "chained.groom");
    // The named file does not exist yet, so the write has to create it and keep the link.
    fs::create_symlink("kept/new.groom", dir / "dangling.groom");
    const struct {
        fs::path target;
        fs::path file;
    } cases[] = {{plain, plain},
                 {dir / "relative.groom", dir / "kept/linked.groom"},
                 {dir / "chained.groom", dir / "kept/linked.groom"},
                 {dir / "dangling.groom", dir / "kept/new.groom"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        // The value unknown marks a file that is absent before the write and so has no permissions
        // to keep.
        const fs::perms before =
            fs::exists(c.file) ? fs::status(c.file).permissions() : fs::perms::unknown;
        writeFileReplacing(c.target, [&](std::ostream& out) { out << "new " << c.target; });
        // Streaming a path puts it in quotes, so the expected text is built through a stream as
        // well.
        EXPECT_EQ(read(c.file), "new " + (std::ostringstream() << c.target).str());
        if (before != fs::perms::unknown) {
            EXPECT_EQ(fs::status(c.file).permissions(), before);
        }
        // A move onto the link's own path would have turned the link into a plain file.
        if (c.target != c.file) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.target)));
        }
        // Looked up beside the real file, since that is where the temporaries of a linked target
        // are put.
        EXPECT_TRUE(temporarySiblings(c.file).empty());
    }
    // The link text must still be the relative one, not a resolved absolute path.
    EXPECT_EQ(fs::read_symlink(dir / "relative.groom"), "kept/linked.groom");
}

TEST_F(ReplaceFileTest, WriteFileReplacingRemovesItsTemporaryOnFailure) {
    const fs::path target = dir / "kept.groom";
    write(target, "previous");
    // The callback's own exception must come through with its type unchanged, after the
    // half-written temporary is removed.
    EXPECT_THROW(writeFileReplacing(target,
                                    [](std::ostream& out) {
                                        out << "half";
                                        throw std::logic_error("stopped");
                                    }),
                 std::logic_error);
    try {
        // The parent folder is missing, so the temporary cannot be created. The message names the
        // target the caller asked for, not the temporary, and carries the system's text for
        // ENOENT.
        writeFileReplacing(dir / "no folder" / "x.groom", [](std::ostream& out) { out << "x"; });
        ADD_FAILURE() << "no exception";
    } catch (const TemporaryWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write '" + (dir / "no folder/x.groom").string() +
                                             "': " + std::generic_category().message(ENOENT));
    }
    EXPECT_EQ(read(target), "previous");
    EXPECT_TRUE(temporarySiblings(target).empty());
}

TEST_F(ReplaceFileTest, MovesTheTemporaryOverAnAbsentOrPresentTarget) {
    // Both cases matter because a rename onto an existing file is a separate case on some
    // platforms.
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
    // The space and the two UTF-8 bytes check that such a name reaches the file system and the
    // error message intact.
    const fs::path target = dir / "scene \xC3\xA9.groom";
    write(target, "previous");
    // A missing temporary, and a target the move cannot replace (a non-empty folder).
    const fs::path folder = dir / "folder";
    // The inner folder keeps the target non-empty, so no plain rename can take its place.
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
            // Only the start is compared, because the system's reason differs between the two
            // cases; the size check below makes sure that a reason follows.
            EXPECT_EQ(message.rfind("cannot replace '" + c.target.string() + "': ", 0), 0u)
                << message;
            EXPECT_GT(message.size(), ("cannot replace '" + c.target.string() + "': ").size());
        }
        // The temporary is used up even on failure, so callers have nothing to clean up.
        EXPECT_FALSE(fs::exists(c.temporary));
    }
    EXPECT_EQ(read(target), "previous");
    EXPECT_TRUE(fs::exists(folder / "inside"));
}

// Disks whose flush fails: of every file, of the folder only, or of the temporary only.
std::error_code failEveryFlush(const fs::path&, bool) { return {EIO, std::generic_category()}; }
// The flag tells whether the path is a folder. Files go through the real flush here, so the
// replacement gets as far as the folder step.
std::error_code failFolderFlush(const fs::path& path, bool folder) {
    return folder ? std::error_code(EIO, std::generic_category()) : detail::syncToDisk(path, false);
}
// ENOSPC differs from the EIO used above, so the message shows which flush reported the error.
std::error_code failFileFlush(const fs::path& path, bool folder) {
    return folder ? detail::syncToDisk(path, true)
                  : std::error_code(ENOSPC, std::generic_category());
}

TEST_F(ReplaceFileTest, ATemporaryThatDoesNotReachTheDiskNeverReplacesTheFile) {
    // In both cases the temporary's own flush fails, which has to stop the replacement before the
    // move.
    for (const detail::SyncToDisk sync : {failEveryFlush, failFileFlush}) {
        const fs::path target = dir / "kept.groom";
        write(target, "previous");
        const fs::path temporary = temporarySiblingPath(target);
        write(temporary, "new");
        try {
            detail::replaceFile(temporary, target, sync);
            ADD_FAILURE() << "no exception";
        } catch (const TemporaryWriteError& e) {
            // The reason must be the flush's own error code, so the expected text depends on which
            // function was passed in.
            const std::string reason =
                std::generic_category().message(sync == failEveryFlush ? EIO : ENOSPC);
            EXPECT_EQ(std::string(e.what()), "cannot write '" + target.string() + "': " + reason);
        }
        EXPECT_EQ(read(target), "previous");
        EXPECT_TRUE(temporarySiblings(target).empty());
    }
    // The folder's flush stays best effort: the file is replaced whole either way.
    const fs::path target = dir / "replaced.groom";
    write(target, "previous");
    const fs::path temporary = temporarySiblingPath(target);
    write(temporary, "new");
    // Here the temporary has been flushed, and a folder error must not be thrown or undo the
    // replacement.
    detail::replaceFile(temporary, target, failFolderFlush);
    EXPECT_EQ(read(target), "new");
    EXPECT_FALSE(fs::exists(temporary));
}

} // namespace
} // namespace velloran
