/*
 * Checks that readTextFile returns a file's bytes as they are on disk and throws a runtime_error
 * naming the path when the file cannot be opened.
 */
#include "strands/readTextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velloran {
namespace {

std::filesystem::path scratchFile(const char* name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    // The unnamed stream closes at the end of this statement, so the bytes are on file before the
    // caller reads them.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ReadTextFile, GivesTheBytesUnchanged) {
    // The explicit length of 7 keeps the zero byte and the "c" after it; without it the string
    // would stop at the zero.
    const std::string bytes("a\r\nb\n\0c", 7);
    const std::filesystem::path crlf = scratchFile("velloran_read_text_crlf.txt", bytes);
    EXPECT_EQ(readTextFile(crlf.string()), bytes);
    const std::filesystem::path empty = scratchFile("velloran_read_text_empty.txt", "");
    EXPECT_EQ(readTextFile(empty.string()), "");
    std::filesystem::remove(crlf);
    std::filesystem::remove(empty);
}

TEST(ReadTextFile, AMissingFileCannotBeRead) {
    const std::string path = "/no/such/folder/x.json";
    try {
        readTextFile(path);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read /no/such/folder/x.json");
    }
}

} // namespace
} // namespace velloran
