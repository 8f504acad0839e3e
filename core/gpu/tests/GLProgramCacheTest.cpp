/*
 * Tests the files in which linked programs are kept between starts. The first tests use the
 * functions alone: where the folder is, how keys and names are formed, which files are read, and
 * how a write replaces a file and prunes older ones. The GLCache tests then start whole engines on
 * new contexts against a scratch folder and judge by its listing whether a start wrote, restored
 * or did nothing. The helpers build and read the file format byte by byte, so the code under test
 * is not used to check itself.
 */
#include "EnvironmentGuard.h"
#include "GLTestSupport.h"

#include "gpu/GLProgramCache.h"
#include "gpu/fnv1a64.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace velloran::gpu {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentGuard;
using test::GLTest;
using test::ScratchFolder;

// Truncating keeps an existing file's inode and mode, so a mode set by chmod survives a change of
// content.
void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// "GLPB", format, length, then the bytes; the length may be given wrong on purpose.
std::vector<uint8_t> cacheFile(uint32_t format, const std::vector<uint8_t>& binary,
                               uint32_t length) {
    std::vector<uint8_t> bytes = {'G', 'L', 'P', 'B'};
    for (const uint32_t word : {format, length}) {
        // Each word goes lowest byte first: format 77 becomes 77, 0, 0, 0. With the magic this
        // makes a header of 12 bytes.
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * k)));
    }
    bytes.insert(bytes.end(), binary.begin(), binary.end());
    return bytes;
}

// File name to its inode and modification time, for every file of the folder.
std::map<std::string, std::pair<ino_t, int64_t>> listing(const fs::path& folder) {
    // A file replaced by a rename gets another inode and one written in place another time, so two
    // equal listings mean that nothing was written. The map sorts by name, which makes listings
    // comparable.
    std::map<std::string, std::pair<ino_t, int64_t>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        files[entry.path().filename().string()] = {
            info.st_ino, int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    return files;
}

TEST(GLProgramCache, FolderFromTheEnvironment) {
    EnvironmentGuard guard({"VELLORAN_GL_CACHE", "LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"});
    struct Case {
        const char* cache;
        const char* local;
        const char* xdg;
        const char* home;
        int formats;
        fs::path expected;
    };
    // The first variable wins and may also turn the cache off, by "0" or by being empty. An empty
    // LOCALAPPDATA or XDG_CACHE_HOME, in contrast, only passes the choice on to the next one. With
    // no binary formats there is no folder, whatever the variables say.
    const Case cases[] = {
        {"/c", nullptr, nullptr, nullptr, 1, "/c"},
        {"/c", "/l", "/x", "/h", 0, ""},
        {"0", "/l", "/x", "/h", 1, ""},
        {"", "/l", "/x", "/h", 1, ""},
        {nullptr, "/l", "/x", "/h", 1, "/l/Velloran/glcache"},
        {nullptr, "", "/x", "/h", 1, "/x/Velloran/glcache"},
        {nullptr, nullptr, "", "/h", 1, "/h/.cache/Velloran/glcache"},
        {nullptr, nullptr, nullptr, nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        const std::pair<const char*, const char*> vars[] = {{"VELLORAN_GL_CACHE", c.cache},
                                                            {"LOCALAPPDATA", c.local},
                                                            {"XDG_CACHE_HOME", c.xdg},
                                                            {"HOME", c.home}};
        for (const auto& [name, value] : vars) {
            // Null unsets a variable and "" sets it empty, which are different cases here. All
            // four are handled on each pass, so nothing is left over from the case before.
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        EXPECT_EQ(glCacheFolder(c.formats), c.expected)
            << (c.cache ? c.cache : "unset") << " " << (c.local ? c.local : "unset");
    }
}

TEST(GLProgramCache, KeysAndFileNames) {
    const uint64_t key = glCacheKey("src", "v", nullptr, "4.5");
    // Each hash is the seed of the next, starting from the fixed tag, so the order of the parts
    // matters. The null argument is left out of the chain.
    EXPECT_EQ(key, fnv1a64("4.5", fnv1a64("v", fnv1a64("src", fnv1a64("velloran look kernel 2")))));
    EXPECT_NE(key, glCacheKey("src", "v", "r", "4.5"));
    // The key is padded to 16 hex digits, a width that pruning relies on to recognise cache files.
    EXPECT_EQ(glCacheFileName("InterpolateCS", 0x00ab), "look_InterpolateCS_00000000000000ab.bin");
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
}

TEST(GLProgramCache, OnlyWholeTrustedFilesAreRead) {
    ScratchFolder folder("cache_read");
    const fs::path file = folder.path() / "look_NoiseCS_0000000000000001.bin";
    const std::vector<uint8_t> binary = {9, 8, 7};
    // A good file is read first, with its mode set explicitly because the mode of a new file
    // depends on the umask. The refusals below then each have one cause.
    writeBytes(file, cacheFile(77, binary, 3));
    ::chmod(file.c_str(), 0600);
    const std::optional<GLProgramBinary> read = readGLProgramBinary(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, 77u);
    EXPECT_EQ(read->bytes, binary);

    // The length field must be the file's size less the 12 header bytes: 3 for these 15 bytes, so
    // 2 and 4 are both refused. A header with nothing after it is refused although its length of 0
    // agrees.
    const std::vector<std::vector<uint8_t>> broken = {
        cacheFile(77, {}, 0),     // 12 bytes: the header only
        cacheFile(77, binary, 2), // length field = size - 13
        cacheFile(77, binary, 4),
        {'G', 'L', 'P', 'C', 77, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7}, // wrong magic
        {'G', 'L'}};
    for (std::size_t i = 0; i < broken.size(); ++i) {
        writeBytes(file, broken[i]);
        EXPECT_FALSE(readGLProgramBinary(file)) << i;
    }

    // The content is whole again, so from here on only the mode, the owner or the kind of file can
    // cause a refusal.
    writeBytes(file, cacheFile(77, binary, 3));
    ::chmod(file.c_str(), 0620);
    EXPECT_FALSE(readGLProgramBinary(file)) << "group-writable";
    ::chmod(file.c_str(), 0602);
    EXPECT_FALSE(readGLProgramBinary(file)) << "writable by others";
    ::chmod(file.c_str(), 0600);
    // Only root can give a file away, so the call has to succeed for root and fail for others. The
    // check of a foreign owner is therefore made only as root.
    ASSERT_EQ(::chown(file.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0,
              ::geteuid() == 0);
    if (::geteuid() == 0) {
        EXPECT_FALSE(readGLProgramBinary(file)) << "another user's file";
    }
    ::chown(file.c_str(), ::geteuid(), static_cast<gid_t>(-1));
    const fs::path link = folder.path() / "look_LinkCS_0000000000000001.bin";
    // The target is a file that would be read under its own name, so the refusal is due to the
    // link.
    fs::create_symlink(file, link);
    EXPECT_FALSE(readGLProgramBinary(link)) << "a symbolic link";
    EXPECT_FALSE(readGLProgramBinary(folder.path())) << "a folder";
    EXPECT_FALSE(readGLProgramBinary(folder.path() / "missing.bin"));
}

TEST(GLProgramCache, WritingReplacesThenPrunesOlderFiles) {
    ScratchFolder folder("cache_write");
    // Neither folder exists yet: the write has to make both, and both are closed to other users.
    const fs::path cache = folder.path() / "made" / "glcache";
    const fs::path file = cache / glCacheFileName("InterpolateCS", 2);
    ASSERT_TRUE(writeGLProgramBinary(file, "InterpolateCS", {5, {1, 2, 3, 4}}));
    struct stat info {};
    ASSERT_EQ(::stat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder.path() / "made").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(readBytes(file), cacheFile(5, {1, 2, 3, 4}, 4));

    // A write prunes files of the same kernel with another key, and names that hold a key but no
    // kernel. Other kernels' files stay, as do names with a malformed key or another ending.
    const std::vector<std::string> pruned = {"look_InterpolateCS_0000000000000001.bin",
                                             "look_0123456789abcdef.bin"};
    const std::vector<std::string> kept = {"look_x.bin", "look_NoiseCS_0000000000000001.bin",
                                           "look_InterpolateCS_1.txt", "notes.bin",
                                           "look_0123456789abcdef.bin.bak"};
    for (const auto& names : {pruned, kept}) {
        for (const std::string& name : names)
            writeBytes(cache / name, {1});
    }
    // The path is the one written before, so this covers replacing a file as well as pruning. The
    // files to prune were added after the first write and can only go now.
    ASSERT_TRUE(writeGLProgramBinary(file, "InterpolateCS", {6, {9}}));
    EXPECT_EQ(readBytes(file), cacheFile(6, {9}, 1));
    for (const std::string& name : pruned)
        EXPECT_FALSE(fs::exists(cache / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(cache / name)) << name;
}

TEST(GLProgramCache, AFailedWriteLeavesNoTemporary) {
    ScratchFolder folder("cache_fail");
    // A non-empty folder in the file's place makes the rename fail.
    const fs::path file = folder.path() / glCacheFileName("NoiseCS", 3);
    fs::create_directories(file / "inside");
    EXPECT_FALSE(writeGLProgramBinary(file, "NoiseCS", {1, {1, 2}}));
    // The one entry is the folder standing in the file's place; a temporary left behind would be a
    // second.
    EXPECT_EQ(listing(folder.path()).size(), 1u);
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    // A folder that cannot be made: nothing is written anywhere.
    writeBytes(folder.path() / "plain", {1});
    // The parent is a plain file, so no folder can be made there. The listing then holds just that
    // file and the folder from before.
    EXPECT_FALSE(writeGLProgramBinary(folder.path() / "plain" / "x.bin", "NoiseCS", {1, {1}}));
    EXPECT_EQ(listing(folder.path()).size(), 2u);
}

// A start of the engine on a new context; returns the cache folder's files afterwards.
class GLCache : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ::setenv("VELLORAN_GL_CACHE", cache.path().c_str(), 1);
    }
    // The old context goes before the new one is made, and the sources are set before the engine
    // that reads them. Each built kernel is waited for, since the callers list the folder straight
    // afterwards. Kernels outside the mask have no source and are not asked for.
    std::unique_ptr<LookEngine> start(uint64_t built) {
        context.reset();
        context = std::make_unique<test::GLTestContext>();
        EXPECT_TRUE(context->ok()) << context->reason();
        detail::replaceGLKernelSources(test::probeSources(built));
        auto engine = createGLLookEngine();
        for (int k = 0; k < kernelCount; ++k) {
            if ((built >> k) & 1u) {
                EXPECT_TRUE(engine->kernelReady(k, true)) << k;
            }
        }
        return engine;
    }
    ScratchFolder cache{"glcache"};
};

// Kernels 0 and 24, which are InterpolateCS and CollideCS in the file names below.
constexpr uint64_t kTwo = 1u | (uint64_t{1} << 24);

TEST_F(GLCache, AFirstStartWritesAndASecondRestores) {
    start(kTwo);
    const auto first = listing(cache.path());
    ASSERT_EQ(first.size(), 2u);
    for (const auto& [file, stamp] : first) {
        // The two names differ in length only by the kernel: 5 + 13 + 1 + 16 + 4 = 39 for
        // InterpolateCS and 35 for CollideCS.
        const bool named = file.size() == 39 || file.size() == 35;
        EXPECT_TRUE(named && (file.rfind("look_InterpolateCS_", 0) == 0 ||
                              file.rfind("look_CollideCS_", 0) == 0))
            << file;
        // The last 20 characters are the key's 16 digits and ".bin".
        const std::string key = file.substr(file.size() - 20, 16);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << file;
        EXPECT_EQ(file.substr(file.size() - 21, 1) + file.substr(file.size() - 4), "_.bin");
        const std::vector<uint8_t> bytes = readBytes(cache.path() / file);
        ASSERT_GE(bytes.size(), 13u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GLPB");
        // The length field sits in bytes 8 to 11, lowest first. The size check above keeps these
        // reads in range.
        EXPECT_EQ(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24, bytes.size() - 12);
    }
    auto engine = start(kTwo);
    EXPECT_EQ(listing(cache.path()), first) << "restored without writing";
    // Both kernels came from the cache, but the others have no source, and the flag stands for all
    // of them. The next test shows it true.
    EXPECT_FALSE(engine->kernelsRestored());
}

TEST_F(GLCache, EveryKernelRestoredFromTheCache) {
    EXPECT_FALSE(start(~uint64_t{0})->kernelsRestored());
    EXPECT_EQ(listing(cache.path()).size(), 64u);
    EXPECT_TRUE(start(~uint64_t{0})->kernelsRestored());
}

TEST_F(GLCache, ForeignFilesAreRebuiltAndOverwritten) {
    start(1);
    const fs::path file = cache.path() / listing(cache.path()).begin()->first;
    const std::vector<uint8_t> good = readBytes(file);
    // The first has the wrong magic. The second is well formed and carries the driver's own format
    // number, taken from the good file, so it passes the file checks and only the driver can
    // reject its bytes.
    const std::vector<std::vector<uint8_t>> foreign = {
        {'X', 'L', 'P', 'B', 1, 0, 0, 0, 1, 0, 0, 0, 1},
        cacheFile(good[4] | good[5] << 8 | good[6] << 16 | good[7] << 24,
                  std::vector<uint8_t>(64, 0xab), 64)};
    for (const std::vector<uint8_t>& bytes : foreign) {
        writeBytes(file, bytes);
        ::chmod(file.c_str(), 0600);
        auto engine = start(1);
        EXPECT_FALSE(engine->kernelsRestored());
        // The key has not changed, so the rebuilt program takes the same name and replaces the
        // file.
        EXPECT_EQ(listing(cache.path()).size(), 1u);
        EXPECT_TRUE(readGLProgramBinary(file)) << "rewritten whole";
        EXPECT_NE(readBytes(file), bytes);
    }
}

TEST_F(GLCache, ASaltChangesEveryKeyAndPrunesTheOld) {
    start(kTwo);
    const auto unsalted = listing(cache.path());
    ::setenv("VELLORAN_GL_SALT", "night build", 1);
    start(kTwo);
    ::unsetenv("VELLORAN_GL_SALT");
    const auto salted = listing(cache.path());
    ASSERT_EQ(salted.size(), 2u);
    for (const auto& [file, stamp] : unsalted)
        EXPECT_EQ(salted.count(file), 0u) << file;
}

TEST_F(GLCache, TurnedOffReadsAndWritesNothing) {
    // The fallback variables all point into the listed folder, so a cache that wrongly fell back
    // to one of them would show up in the listing.
    EnvironmentGuard guard({"HOME", "XDG_CACHE_HOME", "LOCALAPPDATA"});
    ::setenv("HOME", cache.path().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    ::setenv("LOCALAPPDATA", cache.path().c_str(), 1);
    for (const char* off : {"0", ""}) {
        ::setenv("VELLORAN_GL_CACHE", off, 1);
        start(kTwo);
        EXPECT_TRUE(listing(cache.path()).empty()) << '"' << off << '"';
    }
}

} // namespace
} // namespace velloran::gpu
