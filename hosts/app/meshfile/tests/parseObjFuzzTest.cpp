/*
 * Feeds damaged versions of one valid OBJ text to parseObj and checks that the outcome is a mesh
 * with triangles or a MeshFileError with a known message. failureLine runs the reader and sorts
 * the outcome, with isLineFailure judging the text after the line prefix. The first test shows
 * that the undamaged text reads, which the others build on: one cuts it at each length, the other
 * replaces each byte in turn.
 */
#include "app/meshfile/MeshFileError.h"
#include "app/meshfile/parseObj.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
// g++ 12 warns falsely inside <regex>'s automaton.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>

namespace velloran::app {
namespace {

// 40 lines with every statement the reader knows, quads, negative indices and CRLF ends.
const std::string fuzzObj = "# a prop\r\n"
                            "mtllib prop.mtl\r\n"
                            "o prop\r\n"
                            "v 0 0 0\r\n"
                            "v 1 0 0\r\n"
                            "v 1 1 0\r\n"
                            "v 0 1 0\r\n"
                            "v 0 0 1\r\n"
                            "v 1 0 1\r\n"
                            "v 1 1 1\n"
                            "v 0 1 1\n"
                            "vt 0 0\n"
                            "vt 1 0\n"
                            "vt 1 1\n"
                            "vt 0 1\n"
                            "vn 0 0 -1\n"
                            "vn 0 0 1\n"
                            "vn 0 -1 0\n"
                            "vn 1 0 0\n"
                            "g bottom\n"
                            "usemtl skin\n"
                            "s 1\n"
                            "f 1/1/1 4/4/1 3/3/1 2/2/1\n"
                            "f -4/-4/-3 -3/-3/-3 -2/-2/-3 -1/-1/-3\n"
                            "\n"
                            "g sides\r\n"
                            "f 1/1/3 2/2/3 6/3/3 5/4/3\r\n"
                            "f 2/1/4 3/2/4 7/3/4 6/4/4\r\n"
                            "f 3/1 4/2 8/3 7/4\n"
                            "f 4//2 1//2 5//2 8//2\n"
                            "usemtl other\n"
                            "v 2 2 2\n"
                            "vt 0.5 0.5\n"
                            "vn 0 1 0\n"
                            "f -1/-1/-1 1/1/1 2/2/2\n"
                            "f 9 5 6\n"
                            "l 1 2\n"
                            "p 3\n"
                            "f 9/5 6/2 7/3\n"
                            "# end\n";

const std::regex linePrefix("mesh\\.obj:([0-9]+): ");
const std::regex indexFailure("(vertex|texture coordinate|normal) index -?[0-9]+ out of range");

// Whether the text after the line prefix is one of the reader's failures. A bad corner's token
// may hold any byte but LF, so it is checked without a regex.
bool isLineFailure(const std::string& reason) {
    for (const char* fixed :
         {"bad vertex", "bad texture coordinate", "bad normal", "a face needs 3 corners"})
        if (reason == fixed)
            return true;
    // The size test refuses a message that stops at the opening quote, which would otherwise pass
    // as the closing one.
    const std::string corner = "bad face corner '";
    if (reason.starts_with(corner))
        return reason.size() > corner.size() && reason.back() == '\'' &&
               reason.find('\n') == std::string::npos;
    return std::regex_match(reason, indexFailure);
}

// The line of a line failure, 0 for "no faces"; fails the test for any other outcome.
uint64_t failureLine(const std::string& text) {
    // UINT64_MAX stands both for a mesh that was read and for an outcome already reported as a
    // failure, so callers have nothing more to check. Lines count from 1, which leaves 0 free for
    // "no faces".
    try {
        const ObjData data = parseObj(text, "mesh.obj");
        EXPECT_FALSE(data.mesh->triangles().empty());
        return UINT64_MAX;
    } catch (const MeshFileError& e) {
        const std::string message = e.what();
        if (message == "mesh.obj: no faces")
            return 0;
        // match_continuous ties the prefix to the start of the message. The match points into
        // message, so that string has to outlive it.
        std::smatch match;
        if (!std::regex_search(message, match, linePrefix,
                               std::regex_constants::match_continuous) ||
            !isLineFailure(match.suffix().str())) {
            ADD_FAILURE() << "unexpected message: " << message;
            return UINT64_MAX;
        }
        return std::stoull(match[1].str());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a mesh file error: " << e.what();
        return UINT64_MAX;
    }
}

// Six quads of two triangles and three single triangles make 15. The name comes from the "o" line,
// which stands before the first "g".
TEST(parseObjFuzzTest, TheWholeFileReads) {
    ASSERT_EQ(std::count(fuzzObj.begin(), fuzzObj.end(), '\n'), 40);
    const ObjData data = parseObj(fuzzObj, "mesh.obj");
    EXPECT_EQ(data.mesh->triangles().size(), 15u);
    EXPECT_EQ(data.objectName, "prop");
    EXPECT_EQ(data.material, "skin");
}

TEST(parseObjFuzzTest, EveryCutErrsOnItsLastLineAtMost) {
    for (std::size_t cut = 0; cut <= fuzzObj.size(); ++cut) {
        const std::string prefix = fuzzObj.substr(0, cut);
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const uint64_t line = failureLine(prefix);
        // This also skips the empty prefix, on which back() below would be undefined.
        if (line == 0 || line == UINT64_MAX)
            continue;
        const auto complete = static_cast<uint64_t>(std::count(prefix.begin(), prefix.end(), '\n'));
        EXPECT_FALSE(prefix.back() == '\n') << "complete lines read well, but line " << line;
        EXPECT_EQ(line, complete + 1);
    }
}

// Only the kind of outcome is checked, inside failureLine: a replaced byte can leave the text
// valid, and an LF put in or overwritten moves the line numbers.
TEST(parseObjFuzzTest, EveryByteReplacedGivesAMeshOrALineMessage) {
    for (const char replacement : {'\0', ' ', '/', '-', '#', '9', '\n', '\xff'}) {
        for (std::size_t i = 0; i < fuzzObj.size(); ++i) {
            std::string text = fuzzObj;
            text[i] = replacement;
            // Without the cast, 0xff would print as -1 where char is signed.
            SCOPED_TRACE("byte " + std::to_string(i) + " -> " +
                         std::to_string(static_cast<unsigned char>(replacement)));
            failureLine(text);
        }
    }
}

} // namespace
} // namespace velloran::app
