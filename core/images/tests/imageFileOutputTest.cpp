/*
 * Puts a set of file writers through the same two checks: a success replaces the old file
 * completely, and a failure leaves it as it was. Each test loops over the table from writers(), so
 * a new writer is covered by adding a row with its call and its expected failure text. Messages
 * are compared as whole strings, except where the target cannot be replaced.
 */
#include "images/imageFileOutput.h"
#include "../../strands/tests/fullDisk.h"
#include "imageTestSupport.h"
#include "images/writeExr.h"
#include "images/writePng.h"
#include "images/writeTga.h"
#include "images/writeTiff.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace velloran {
namespace {

namespace fs = std::filesystem;

class ImageFileOutput : public testkit::ImageFolderTest {};

// Each writer, with the start of its failure message for a path.
struct Writer {
    const char* name;
    std::function<void(const std::string&)> write;
    std::function<std::string(const std::string&)> failure;
};

std::vector<Writer> writers() {
    const auto cannotWrite = [](const std::string& path) { return "cannot write '" + path + "'"; };
    // The lambdas that need this copy it, because they are returned and outlive the local vector.
    const std::vector<float> samples(4, 0.5f);
    return {
        {"openImageStream",
         [](const std::string& p) {
             openImageStream(p, {std::vector<uint8_t>{1, 2}});
         },
         cannotWrite},
        {"writeBytesFile",
         [](const std::string& p) {
             writeBytesFile(p, std::vector<uint8_t>{1, 2});
         },
         [](const std::string& p) { return "can't write " + p; }},
        {"writePngFile",
         [](const std::string& p) { writePngFile(p, 2, 2, 1, std::vector<uint8_t>(4, 9)); },
         [](const std::string& p) { return "can't write " + p; }},
        {"writeTga", [](const std::string& p) { writeTga(p, 2, 2, 1, std::vector<uint8_t>(4, 9)); },
         cannotWrite},
        {"writeExr", [samples](const std::string& p) { writeExr(p, 16, 2, 2, 1, samples); },
         cannotWrite},
        {"writeTiff", [samples](const std::string& p) { writeTiff(p, 8, 2, 2, 1, samples); },
         cannotWrite},
    };
}

// Catches std::runtime_error and its subclasses; another exception type escapes and fails the
// test. A call that returns normally gives "no error", which matches none of the expected
// messages.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(ImageFileOutput, ReplacesTheFileWholeAndLeavesNoTemporary) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        // The name holds a space and a two-byte UTF-8 letter, so both must survive the
        // replacement.
        const std::string path = file(std::string(writer.name) + " \xC3\xA9.img");
        // The old content is much longer than the new. A writer that overwrote the start without
        // truncating would leave 100000 bytes and break the limit of 1000.
        testkit::writeText(path, std::string(100000, 'x'));
        writer.write(path);
        const std::vector<uint8_t> bytes = testkit::readBytes(path);
        EXPECT_LT(bytes.size(), 1000u);
        EXPECT_TRUE(temporarySiblings(path).empty());
    }
}

TEST_F(ImageFileOutput, AFailedWriteKeepsThePreviousFile) {
    const std::vector<uint8_t> previous = {'o', 'l', 'd'};
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        // A full disk: nothing can be written.
        const std::string path = file(std::string(writer.name) + ".img");
        testkit::writeBytes(path, previous);
        {
            // The guard ends with this block, so the reads and the folder creation below run
            // without it.
            const testkit::FullDisk full;
            EXPECT_EQ(messageOf([&] { writer.write(path); }), writer.failure(path));
        }
        EXPECT_EQ(testkit::readBytes(path), previous);
        EXPECT_TRUE(temporarySiblings(path).empty());

        // The parent folder does not exist, and the message must name the path the caller gave.
        const std::string missing = file("no folder/" + std::string(writer.name) + ".img");
        EXPECT_EQ(messageOf([&] { writer.write(missing); }), writer.failure(missing));

        // A target that cannot be replaced: a folder with a file in it.
        const std::string folderTarget = file(std::string(writer.name) + ".folder");
        fs::create_directories(fs::path(folderTarget) / "inside");
        const std::string message = messageOf([&] { writer.write(folderTarget); });
        // rfind with position 0 tests for a prefix; the reason after the colon is left open.
        EXPECT_EQ(message.rfind("cannot replace '" + folderTarget + "': ", 0), 0u) << message;
        EXPECT_TRUE(fs::is_directory(fs::path(folderTarget) / "inside"));
        EXPECT_TRUE(temporarySiblings(folderTarget).empty());
    }
}

} // namespace
} // namespace velloran
