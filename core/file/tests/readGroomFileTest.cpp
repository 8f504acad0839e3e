/*
 * Checks what the groom reader accepts, what it puts in place of absent or odd members, and the
 * exact message of each refusal. Documents are mostly built as JSON and passed as text to
 * parseGroomFile, while the file cases write into a temporary folder and go through readGroomFile.
 * The helpers turn a GroomFileError into its message so that cases can compare strings. The two
 * sweeps at the end start from a groom with every member set, written by groomFileJson, so they
 * depend on the writer as well as the reader.
 */
#include "file/readGroomFile.h"

#include "file/GroomFileError.h"
#include "file/writeGroomFile.h"
#include "groomFixtures.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velloran {
namespace {

using nlohmann::json;

// Catches GroomFileError alone: an exception of another type passes through and fails the calling
// test. Text that parses gives "no error", which lets one comparison cover both outcomes.
std::string parseError(const std::string& text) {
    try {
        parseGroomFile(text, "");
    } catch (const GroomFileError& error) {
        return error.what();
    }
    return "no error";
}

// Takes cases that are valid JSON with wrong content. Malformed text cannot be held in a json
// value and has to go to the string overload.
std::string parseError(const json& doc) { return parseError(doc.dump()); }

// Sets the format marker last, replacing any the caller gave, so cases about the marker itself
// must build their documents without this helper.
json groomDoc(json members) {
    members["format"] = "velloran.groom";
    return members;
}

// Expected when the JSON parses but is not an object with exactly this marker; a trailing space or
// a number in its place is enough.
const char* const kNotGroom =
    "the groom text is not a groom file (JSON without the \"velloran.groom\" format)";

// Points are a flat list of three numbers each, so index 7 is the y of the third point (2 * 3 +
// 1). Tests copy this valid scalp and spoil one member.
const json triangleScalp = {{"points", {0, 0, 0, 1, 0, 0, 0, 1, 0}}, {"triangles", {0, 1, 2}}};

TEST(ParseGroomFile, FormatAndVersionAloneReadAsDefaults) {
    // The second argument is the folder that relative references are resolved against, and it is
    // kept as baseDir.
    const GroomFile groom = parseGroomFile(R"({"format":"velloran.groom","version":1})", "/g");
    EXPECT_EQ(groom.graph, "{}");
    EXPECT_EQ(groom.hierarchy, "");
    EXPECT_EQ(groom.scalp, nullptr);
    EXPECT_EQ(groom.guides, nullptr);
    EXPECT_EQ(groom.framesPerSecond, 24.0);
    EXPECT_EQ(groom.units, "cm");
    EXPECT_EQ(groom.upAxis, "Y");
    EXPECT_EQ(groom.source, "");
    EXPECT_EQ(groom.scaleSource, ScaleMode::area);
    EXPECT_EQ(groom.baseDir, "/g");
}

TEST(ParseGroomFile, MemberRules) {
    const GroomFile groom =
        parseGroomFile(groomDoc({{"scaleReference", -2},
                                 {"scaleSource", "Transform"},
                                 {"maps", {{"m", {{"channels", 3}}}}},
                                 {"sculpts", json::array()},
                                 {"parts", nullptr},
                                 {"graph", nullptr},
                                 {"guides", json::array()},
                                 {"unknown", 1},
                                 {"controls", {{"a", true}, {"b", 2}, {"c", nullptr}}}})
                           .dump(),
                       "");
    // A negative reference is not refused but reads as 0, the value the writer leaves out of the
    // file, as checked below.
    EXPECT_EQ(groom.scaleReference, 0.0);
    EXPECT_EQ(groom.scaleSource, ScaleMode::area);
    // A count of 3 channels falls back to the default, so the entry equals a default one and is
    // written without a channel count.
    EXPECT_EQ(groom.maps.at("m"), MapCatalogEntry());
    EXPECT_EQ(groom.sculpts, "");
    EXPECT_EQ(groom.parts, "");
    // The graph is kept as JSON text, so null becomes the four letters "null", unlike sculpts and
    // parts, which turn into empty strings. The writer later puts {} in its place.
    EXPECT_EQ(groom.graph, "null");
    // An empty list gives no guide set at all, so code using the groom must test the pointer
    // rather than expect a set with no guides.
    EXPECT_EQ(groom.guides, nullptr);
    // Booleans count as numbers, true giving 1, and the null control "c" is dropped instead of
    // being stored as 0.
    EXPECT_EQ(groom.controls, (std::map<std::string, float>{{"a", 1.0f}, {"b", 2.0f}}));
    const std::string written = groomFileJson(groom);
    EXPECT_EQ(written.find("scaleReference"), std::string::npos);
    EXPECT_NE(written.find(R"("graph":{})"), std::string::npos);
    EXPECT_NE(written.find(R"("maps":{"m":{"kind":"vertices","texture":""}})"), std::string::npos);
}

TEST(ParseGroomFile, NullStandsForTheDefaultOfANonFiniteNumber) {
    // JSON has no notation for infinity or NaN, and the JSON library writes them as null. Here the
    // null in the middle of the root becomes 0, giving {2, 0, 0.5}, and the numbers beside it are
    // kept.
    json guide = {{"id", 1}, {"points", {0, 0, 0}}, {"root", {2, nullptr, 0.5}}};
    const GroomFile groom = parseGroomFile(groomDoc({{"framesPerSecond", nullptr},
                                                     {"scaleReference", nullptr},
                                                     {"scaleTransformReference", nullptr},
                                                     {"guides", {guide}}})
                                               .dump(),
                                           "");
    EXPECT_EQ(groom.framesPerSecond, 24.0);
    EXPECT_EQ(groom.scaleReference, 0.0);
    EXPECT_EQ(groom.scaleTransformReference, 0.0);
    ASSERT_NE(groom.guides, nullptr);
    EXPECT_EQ(groom.guides->guides[0].root, (StrandRoot{2, 0.0f, 0.5f}));
}

TEST(ParseGroomFile, RefusalsAndTheirMessages) {
    json badPoint = triangleScalp;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it would become infinite
    // once narrowed.
    badPoint["points"][7] = 1e39;
    json farTriangle = triangleScalp;
    // The scalp has three points, so 2 is the highest index a triangle may use.
    farTriangle["triangles"] = {0, 1, 7};
    json hugeTriangle = triangleScalp;
    // 4294967296 is 2 to the power 32. Cut to 32 bits it would turn into index 0, a point that
    // exists, so the range has to be checked before the number is narrowed.
    hugeTriangle["triangles"] = {0, 1, 4294967296};
    json badPolygons = triangleScalp;
    badPolygons["polygons"] = {4294967296};
    json badSubdivision = triangleScalp;
    badSubdivision["subdivision"] = 1e10;
    json noPoints = triangleScalp;
    noPoints.erase("points");
    const json guide = {{"id", 1}, {"points", {0, 0, 0}}, {"root", {0, 0, 0}}};
    json negativeId = guide;
    negativeId["id"] = -1;
    json shortRoot = guide;
    shortRoot["root"] = {0, 0.5};
    json farRoot = guide;
    farRoot["root"] = {0, 1e39, 0};
    json noId = guide;
    noId.erase("id");
    // The triangle is complete but its last index is -1, which tests the lower bound of the index
    // check where farTriangle tests the upper.
    const json prototype = {{"points", {0, 0, 0, 1, 0, 0, 0, 1, 0}}, {"triangles", {0, 1, -1}}};
    struct Case {
        json doc;
        std::string message;
    };
    // Whole messages are compared, so each case must fail at the check it is meant for and its
    // other members must be acceptable. Version 1.0 is refused although it equals 1, because JSON
    // keeps it as a floating-point number. The guide without an id stands fourth, behind three
    // good ones, to show that the message counts guides from 0 and names guides[3].
    const Case cases[] = {
        {json::array(), kNotGroom},
        {json::object(), kNotGroom},
        {{{"format", "velloran.groom "}}, kNotGroom},
        {{{"format", 1}}, kNotGroom},
        {groomDoc({{"version", 2}}),
         "the groom text was written by a newer Velloran (version 2): update Velloran to open it"},
        {groomDoc({{"version", 1.0}}), "groom file version 1.0 is not a whole number"},
        {groomDoc({{"upAxis", "X"}}), R"(groom file: upAxis is "Y" or "Z", not "X")"},
        {groomDoc({{"scalp", {{"points", {0, 0}}, {"triangles", json::array()}}}}),
         "groom file: 'scalp.points' must be an array of 3-tuples"},
        {groomDoc({{"scalp", {{"points", {0, 0, true}}, {"triangles", json::array()}}}}),
         "groom file: 'scalp.points' must hold numbers"},
        {groomDoc({{"scalp", {{"points", {0, 0, 0}}, {"triangles", {0, 0}}}}}),
         "groom file: bad scalp.triangles"},
        {groomDoc({{"scalp", farTriangle}}),
         "groom file: bad scalp.triangles: ScalpMesh: triangle index out of range"},
        {groomDoc({{"scalp", hugeTriangle}}),
         "groom file: bad scalp.triangles: ScalpMesh: triangle index out of range"},
        {groomDoc({{"scalp", badPoint}}),
         "groom file: 'scalp.points' holds a non-finite value at index 7"},
        {groomDoc({{"scalp", badPolygons}}),
         "groom file: 'scalp.polygons' holds a number out of range"},
        {groomDoc({{"scalp", badSubdivision}}),
         "groom file: 'scalp.subdivision' holds a number out of range"},
        {groomDoc({{"guides", {negativeId}}}),
         "groom file: 'guides.id' holds a number out of range"},
        {groomDoc({{"guides", {farRoot}}}), "groom file: 'guides.root' holds a non-finite value"},
        {groomDoc({{"controls", {{"length", 1e39}}}}),
         "groom file: 'controls.length' holds a non-finite value"},
        {groomDoc({{"guides", {shortRoot}}}),
         "groom file: 'guides.root' must be an array of 3 numbers"},
        {groomDoc({{"prototypes", {{"leaf", prototype}}}}),
         "groom file: a prototype's triangle names a point it does not have"},
        {groomDoc({{"units", nullptr}}), "groom file: units: type must be string, but is null"},
        {groomDoc({{"guides", {guide, guide, guide, noId}}}),
         "groom file: guides[3].id: key 'id' not found"},
        {groomDoc({{"maps", {{"mask", 1}}}}),
         "groom file: maps.mask: cannot use value() with number"},
        {groomDoc({{"scalp", noPoints}}), "groom file: scalp: key 'points' not found"},
        {groomDoc({{"scalpCache", json::object()}}),
         "groom file: scalpCache: key 'file' not found"},
    };
    // The document is printed on failure, since the message alone does not tell which case of the
    // table went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(parseError(c.doc), c.message) << c.doc.dump();
}

TEST(ParseGroomFile, NamedScalpsNeedValidNames) {
    // One name for each rule: the word "scalp" itself is not accepted, a digit may not come first,
    // a space is not allowed, and the name may not be empty.
    for (const char* name : {"scalp", "1a", "a b", ""}) {
        json scalp = triangleScalp;
        scalp["name"] = name;
        EXPECT_EQ(parseError(groomDoc({{"scalps", {scalp}}})),
                  std::string("groom file: bad scalps name '") + name + "'");
    }
    json scalp = triangleScalp;
    scalp["name"] = "_beard2";
    // The same scalp is given twice on purpose: a repeated name is not refused, and both entries
    // are kept in order.
    const GroomFile groom = parseGroomFile(groomDoc({{"scalps", {scalp, scalp}}}).dump(), "");
    ASSERT_EQ(groom.scalps.size(), 2u);
    EXPECT_EQ(groom.scalps[1].name, "_beard2");
}

TEST(ParseGroomFile, NestingDeeperThan512LevelsIsRefused) {
    // The brackets balance, so the text is well formed and its depth is the sole ground for
    // refusal.
    const std::string deep = R"({"format":"velloran.groom","hierarchy":)" +
                             std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_EQ(parseError(deep),
              "the groom text is not a groom file: it is nested deeper than 512 levels");
    // The enclosing object is one level and the arrays add 510, which makes 511 and stays within
    // the limit of 512.
    const std::string fine = R"({"format":"velloran.groom","hierarchy":)" + std::string(510, '[') +
                             std::string(510, ']') + "}";
    // The hierarchy is kept as JSON text, so its size is 510 opening and 510 closing brackets.
    EXPECT_EQ(parseGroomFile(fine, "").hierarchy.size(), 1020u);
    // Brackets inside strings do not count.
    EXPECT_EQ(parseGroomFile(groomDoc({{"source", std::string(600, '[')}}).dump(), "").source,
              std::string(600, '['));
}

// The counterpart of parseError for a path, where the message names the file instead of "the groom
// text".
std::string readError(const std::string& path) {
    try {
        readGroomFile(path);
    } catch (const GroomFileError& error) {
        return error.what();
    }
    return "no error";
}

TEST(ReadGroomFile, MessagesNameTheFileOnceAndSayWhatIsWrong) {
    filetest::TemporaryFolder folder;
    const std::string missing = folder.file("missing.groom");
    EXPECT_EQ(readError(missing), "cannot read '" + missing + "'");
    // A folder exists but cannot be read as a file, and it gets the same message as a missing
    // path.
    EXPECT_EQ(readError(folder.path().string()), "cannot read '" + folder.path().string() + "'");
    // Each problem is the text that follows the quoted path, with its own leading space or colon.
    // Columns count from 1: the truncated text is 35 characters long, so its end is reported at
    // column 36. In the typo case 37 characters come before the bad word, and column 38 is where
    // that word starts. For the missing comma, column 9 is the closing quote of "units", the end
    // of the unexpected text.
    const struct {
        const char* name;
        std::string text;
        std::string problem;
    } cases[] = {
        {"empty.groom", "", " is empty"},
        {"blank.groom", " \n\t\r\n", " is empty"},
        {"words.groom", "hello groom",
         " is not a groom file (line 1, column 1: unexpected text "
         "'hello')"},
        {"truncated.groom", R"({"format":"velloran.groom","units":)",
         " is not a groom file (line 1, column 36: it ends too early)"},
        {"comma.groom", "{\n  \"format\": \"velloran.groom\"\n  \"units\": \"cm\"\n}",
         " is not a groom file (line 3, column 9: a ',' or '}' is missing before a quoted text)"},
        {"trailing.groom", "{\"format\":\"velloran.groom\",}",
         " is not a groom file (line 1, column 28: found '}' where a quoted text belongs)"},
        {"typo.groom", "{\"format\":\"velloran.groom\",\"sculpts\":tru}",
         " is not a groom file (line 1, column 38: unexpected text 'tru')"},
        {"binary.groom", "\x89PNG\r\n",
         " is not a groom file (line 1, column 1: unexpected byte "
         "0x89)"},
        {"huge.groom", R"({"format":"velloran.groom","units":1e400})",
         " is not a groom file (the number '1e400' is too large)"},
        {"array.groom", "[]", " is not a groom file (JSON without the \"velloran.groom\" format)"},
        {"newer.groom", R"({"format":"velloran.groom","version":7})",
         " was written by a newer Velloran (version 7): update Velloran to open it"},
        {"units.groom", R"({"format":"velloran.groom","units":null})",
         ": groom file: units: type must be string, but is null"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file(c.name);
        filetest::writeText(path, c.text);
        const std::string message = readError(path);
        EXPECT_EQ(message, "'" + path + "'" + c.problem);
        // The path once, and none of the library's own tags.
        EXPECT_EQ(message.find(path, message.find(path) + 1), std::string::npos) << message;
        // The JSON library starts its own messages with a tag of this form, which has to be
        // stripped before the text reaches a user.
        EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
    }
}

TEST(ReadGroomFile, RelativeReferencesResolveAgainstTheFilesFolder) {
    filetest::TemporaryFolder folder;
    const std::string path = folder.file("a.groom");
    // One reference is relative and one absolute. The object "/g" looks like a path as well, but
    // it names something inside the cache and must come back untouched.
    filetest::writeText(path, R"({"format":"velloran.groom","scalpCache":{"file":"caches/s.abc"},)"
                              R"("guideCache":{"file":"/abs/g.abc","object":"/g"}})");
    const GroomFile groom = readGroomFile(path);
    EXPECT_EQ(groom.scalpCache.file, folder.file("caches/s.abc"));
    EXPECT_EQ(groom.guideCache.file, "/abs/g.abc");
    EXPECT_EQ(groom.guideCache.object, "/g");
    EXPECT_EQ(groom.baseDir, folder.path().string());
    // Without a folder the reference stays relative.
    const GroomFile bare = parseGroomFile(filetest::readText(path), "");
    EXPECT_EQ(bare.scalpCache.file, "caches/s.abc");
}

// Every prefix of a file holding every member kind is refused as empty or as no groom at a place
// within it, never crashes.
TEST(ParseGroomFileSweep, EveryPrefixIsRefusedWithItsPlace) {
    const std::string text = groomFileJson(filetest::everyMemberGroom());
    // Length 0 has a message without a position, so it is checked here and the loop starts at 1.
    EXPECT_EQ(parseError(std::string()), "the groom text is empty");
    // Stops one short of the full text, which has to parse. This relies on the writer ending with
    // the closing brace: with a newline after it, the longest prefix would already be a complete
    // groom.
    for (std::size_t length = 1; length < text.size(); ++length) {
        const std::string error = parseError(text.substr(0, length));
        // Searching backwards from position 0 can match at the start alone, so this tests how the
        // message begins. ASSERT ends the test at the first bad prefix instead of reporting every
        // later one.
        ASSERT_EQ(error.rfind("the groom text is not a groom file (line ", 0), 0u)
            << length << ": " << error;
        ASSERT_EQ(error.find("json.exception"), std::string::npos) << length << ": " << error;
    }
    EXPECT_EQ(parseError(text), "no error");
}

// Each member path set to each kind of odd value either reads, and then round-trips, or is
// refused with a GroomFileError; nothing else escapes.
TEST(ParseGroomFileSweep, OddValuesAtEveryMemberReadOrAreRefused) {
    const json sample = json::parse(groomFileJson(filetest::everyMemberGroom()));
    // Raw texts: the JSON library refuses to hold 1e400 itself.
    const std::string values[] = {"null", "true",  "\"x\"",      "1.5", "-1",
                                  "1e39", "1e400", "4294967296", "[]",  "{}"};
    // Collects the places to spoil: each top-level member, up to two levels of members inside
    // objects, and for an array its first element with that element's members. Paths are joined as
    // plain text, so a key containing "/" or "~" would be taken for a different path.
    std::vector<json::json_pointer> pointers;
    for (const auto& [key, value] : sample.items()) {
        pointers.emplace_back("/" + key);
        if (value.is_object())
            for (const auto& [inner, innerValue] : value.items()) {
                pointers.emplace_back("/" + key + "/" + inner);
                if (innerValue.is_object())
                    for (const auto& item : innerValue.items())
                        pointers.emplace_back("/" + key + "/" + inner + "/" + item.key());
            }
        if (value.is_array() && !value.empty()) {
            pointers.emplace_back("/" + key + "/0");
            if (value[0].is_object())
                for (const auto& item : value[0].items())
                    pointers.emplace_back("/" + key + "/0/" + item.key());
        }
    }
    // The walk does not enter arrays that lie inside objects or guides, so single numbers within
    // them are named by hand.
    pointers.emplace_back("/scalp/points/7");
    pointers.emplace_back("/scalp/triangles/1");
    pointers.emplace_back("/guides/0/root/0");
    pointers.emplace_back("/guides/0/root/1");
    pointers.emplace_back("/prototypes/leaf/triangles/2");
    std::size_t read = 0;
    std::size_t refused = 0;
    for (const json::json_pointer& pointer : pointers)
        for (const std::string& value : values) {
            json doc = sample;
            // A marker string holds the place in the document and is swapped for the raw value
            // after dumping, the one way to get 1e400 into the text. The 7 characters replaced are
            // the five of the marker and its two quotes, so the value lands unquoted.
            doc[pointer] = "@odd@";
            std::string odd = doc.dump();
            odd.replace(odd.find("\"@odd@\""), 7, value);
            const std::string where = pointer.to_string() + " = " + value;
            try {
                // What reads is written; that file reads back as the same groom and bytes.
                const std::string text = groomFileJson(parseGroomFile(odd, ""));
                const GroomFile again = parseGroomFile(text, "");
                // The first pass may change the odd value, for example to a default, so the
                // comparison starts from the written text: reading and writing that once more must
                // give identical bytes.
                EXPECT_EQ(groomFileJson(again), text) << where;
                EXPECT_EQ(filetest::firstDifference(again, parseGroomFile(text, "")), "") << where;
                ++read;
            } catch (const GroomFileError& error) {
                const std::string message = error.what();
                // Problems with a member start with "groom file", and those with the text as a
                // whole, such as a number too large or a wrong format marker, start with "the
                // groom text ".
                EXPECT_TRUE(message.rfind("groom file", 0) == 0 ||
                            message.rfind("the groom text ", 0) == 0)
                    << where << ": " << message;
                ++refused;
            }
        }
    // Guards the sweep itself: if the sample stopped parsing, every case would be refused and the
    // loop would still pass without having tested a round trip.
    EXPECT_GT(read, 0u);
    EXPECT_GT(refused, 0u);
}

} // namespace
} // namespace velloran
