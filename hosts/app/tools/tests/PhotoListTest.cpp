// The reference window's stored photo list: records, cameras, and what survives a read and write.
#include "app/tools/PhotoList.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/tools/photoEntryText.h"
#include "app/tools/photoListJson.h"
#include "reference/detail/JsonCursor.h"
#include "reference/tests/oneByteChanges.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using nlohmann::json;

// A camera turned about two axes, so that swapped rows or columns project elsewhere.
PhotoCamera tiltedCamera() {
    // The two angles have different sizes and signs, so neither turn can stand in for the other in
    // the product.
    const double a = 0.4, b = -0.7;
    const Mat3d aboutZ = {
        {{std::cos(a), -std::sin(a), 0.0}, {std::sin(a), std::cos(a), 0.0}, {0.0, 0.0, 1.0}}};
    const Mat3d aboutX = {
        {{1.0, 0.0, 0.0}, {0.0, std::cos(b), -std::sin(b)}, {0.0, std::sin(b), std::cos(b)}}};
    // The camera is built in the order its parts depend on one another: the position further down
    // reads axis(2), so the rotation must be set before it.
    PhotoCamera camera;
    camera.rotation = multiply(aboutZ, aboutX);
    camera.focalPx = 912.5;
    camera.imageWidth = 640;
    camera.imageHeight = 480;
    // Backing away along the camera's own z puts the origin in front of it.
    const Vec3f back = camera.axis(2);
    // This places the camera five units from the point (0.1, -0.2, 0.3), which is also the first
    // point projected in AStoredCameraProjectsOntoTheSamePixels. A camera left at the default
    // position might have that point behind it, and project would then have no pixel to compare.
    camera.position = {0.1 + 5.0 * back.x, -0.2 + 5.0 * back.y, 0.3 + 5.0 * back.z};
    return camera;
}

// The base record of most tests here. It has no camera and no mask, so a test that needs either
// sets it on the returned copy.
PhotoRecord photoWithLandmark(const QString& name) {
    PhotoRecord photo;
    photo.name = name;
    photo.imagePath = "/photos/" + name + ".png";
    photo.width = 640;
    photo.height = 480;
    // One landmark on each side makes exactly one pair. The tests on damaged cameras count that
    // pair to show that the annotations were still read.
    photo.state.addLandmark(0, photoPoint(10.0f, 20.0f));
    photo.state.addLandmark(1, {{3, 0.25f, 0.5f}, {0.5f, 1.0f, -0.5f}, 0});
    return photo;
}

// A stored entry of a lined-up photo with a readable state, as the writer makes it.
json storedPhoto(const std::string& name) {
    // Going through writePhotoList instead of building the object by hand keeps these entries in
    // step with the writer. The library sorts object keys, so dumping the result gives back the
    // writer's compact form, and tests can compare whole texts.
    PhotoRecord photo = photoWithLandmark(QString::fromStdString(name));
    photo.camera = tiltedCamera();
    photo.linedUp = true;
    return json::parse(writePhotoList({{photo}, {}}))[0];
}

// An empty list is stored as no text at all, not as "[]", and no text reads back without a
// problem. Other text that is no array does report one, see
// TextThatIsNoArrayGivesNoPhotosAndSaysSo.
TEST(PhotoList, NoPhotosIsTheEmptyTextBothWays) {
    EXPECT_EQ(writePhotoList({}), "");
    const PhotoListRead read = readPhotoList("");
    EXPECT_TRUE(read.list.photos.empty());
    EXPECT_TRUE(read.list.foreignEntries.empty());
    EXPECT_TRUE(read.problems.isEmpty());
}

// The exact text is pinned because other tests compare stored lists byte by byte. Any change in
// key order, spacing or the form of null shows up here first.
TEST(PhotoList, AnEntryIsWrittenCompactlyWithSortedKeysAndReadBack) {
    const PhotoRecord photo = photoWithLandmark("front");
    const std::string text = writePhotoList({{photo}, {}});
    // Neither the name nor the path contains a space, so a space found here could only come from
    // the formatting.
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
    // The state text is taken from its own writer, so this test fixes where the state stands in
    // the entry but not how it looks inside.
    const std::string state = ReferencePhotoState::toJson(photo.state.annotations());
    EXPECT_EQ(text, "[{\"camera\":null,\"height\":480,\"image\":\"/photos/front.png\","
                    "\"mask\":null,\"name\":\"front\",\"state\":" +
                        state + ",\"width\":640}]");

    const PhotoListRead read = readPhotoList(text);
    ASSERT_EQ(read.list.photos.size(), 1u);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("\n").toStdString();
    const PhotoRecord& back = read.list.photos[0];
    EXPECT_EQ(back.name, "front");
    EXPECT_EQ(back.imagePath, "/photos/front.png");
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.maskPath, "");
    EXPECT_FALSE(back.linedUp);
    // The state keeps the landmarks' positions.
    EXPECT_EQ(ReferencePhotoState::toJson(back.state.annotations()), state);
    // Reading must not leave an undo step behind, or the user could undo the loading of the
    // landmarks.
    EXPECT_EQ(back.state.undoLabel(), "");
    // unreadEntry is filled only for an entry whose state could not be read. Here it has to be
    // empty, since the writer puts out a filled one in place of the fields.
    EXPECT_TRUE(back.unreadEntry.empty());
    // Writing what was read gives the same text, so opening and saving a list without an edit does
    // not change it.
    EXPECT_EQ(writePhotoList(read.list), text);
}

// A number, null or an array in the mask field reads as no mask, and the photo itself is still
// kept. The array case holds a usable path inside, which must not be picked out.
TEST(PhotoList, OnlyATextMaskIsAMask) {
    const struct {
        const char* mask;
        const char* path;
    } cases[] = {{"5", ""}, {"null", ""}, {"[\"m.png\"]", ""}, {"\"m.png\"", "m.png"}};
    for (const auto& c : cases) {
        const PhotoListRead read =
            readPhotoList(std::string("[{\"name\":\"a\",\"mask\":") + c.mask + "}]");
        ASSERT_EQ(read.list.photos.size(), 1u) << c.mask;
        EXPECT_EQ(read.list.photos[0].maskPath, c.path) << c.mask;
    }
    // The writing side: a path that is set is stored as text, while an empty one becomes null, as
    // the exact text in the test above shows.
    PhotoRecord masked;
    masked.maskPath = "/m.png";
    EXPECT_NE(writePhotoList({{masked}, {}}).find("\"mask\":\"/m.png\""), std::string::npos);
}

// Each case spoils one part of a camera that was good. The photo must then read as not lined up,
// while the rest of the entry is read as usual.
TEST(PhotoList, ACameraWithoutAUsableFocalLengthOrPlaceIsNotLinedUp) {
    const json good = cameraToJson(tiltedCamera());
    const struct {
        const char* what;
        std::function<void(json&)> change;
    } cases[] = {
        {"no camera", [](json& entry) { entry.erase("camera"); }},
        {"no position", [](json& entry) { entry["camera"].erase("position"); }},
        {"two rows", [](json& entry) { entry["camera"]["rotation"].erase(2); }},
        {"a text in a row", [](json& entry) { entry["camera"]["rotation"][1][2] = "x"; }},
        {"no focal length", [](json& entry) { entry["camera"].erase("focal_px"); }},
        {"focal length 0", [](json& entry) { entry["camera"]["focal_px"] = 0; }},
        {"focal length -5", [](json& entry) { entry["camera"]["focal_px"] = -5; }},
        {"focal length \"x\"", [](json& entry) { entry["camera"]["focal_px"] = "x"; }},
    };
    for (const auto& c : cases) {
        json entry = storedPhoto("side");
        // Confirms that the entry starts with the good camera, so that the refusal below comes
        // from the change alone.
        ASSERT_EQ(entry["camera"], good);
        c.change(entry);
        const PhotoListRead read = readPhotoList(json::array({entry}).dump());
        ASSERT_EQ(read.list.photos.size(), 1u) << c.what;
        EXPECT_FALSE(read.list.photos[0].linedUp) << c.what;
        // The landmark pair is still there, so a bad camera costs the user the line-up but not the
        // annotations.
        EXPECT_EQ(read.list.photos[0].state.annotations().landmarks.pairCount(), 1u) << c.what;
        const json written = json::parse(writePhotoList(read.list));
        // The rejected camera is not carried along: the next write stores null. This differs from
        // an unreadable state, where the whole entry is kept as text.
        EXPECT_TRUE(written[0]["camera"].is_null()) << c.what;
    }
}

// The camera goes through text and back, so the digits written must be enough to bring the pixels
// back to within a thousandth.
TEST(PhotoList, AStoredCameraProjectsOntoTheSamePixels) {
    const PhotoCamera camera = tiltedCamera();
    // The image size is passed in, because the stored camera holds only the focal length, position
    // and rotation. The reader has to supply the size from elsewhere.
    const std::optional<PhotoCamera> back =
        cameraFromJson(json::parse(cameraToJson(camera).dump()), 640, 480);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->principalOffsetX, 0.0);
    EXPECT_EQ(back->principalOffsetY, 0.0);
    const Vec3f points[] = {{0.1f, -0.2f, 0.3f}, {0.6f, 0.1f, -0.2f}, {-0.4f, 0.5f, 0.35f}};
    for (const Vec3f& p : points) {
        float x = 0, y = 0, bx = 0, by = 0;
        // Both projections are asserted first, since x and y mean nothing when project returns
        // false.
        ASSERT_TRUE(camera.project(p, x, y));
        ASSERT_TRUE(back->project(p, bx, by));
        EXPECT_NEAR(bx, x, 1e-3) << p.x;
        EXPECT_NEAR(by, y, 1e-3) << p.x;
    }
    const json stored = cameraToJson(camera);
    // The first 12 characters are the brace, the quoted key and the colon, which shows that
    // focal_px is the first key.
    EXPECT_EQ(stored.dump().substr(0, 12), "{\"focal_px\":");
    // The entries at [0][1] and [1][0] have opposite signs for these angles, so a matrix stored by
    // columns would fail here. The comparison is exact because the value has not been through
    // text.
    EXPECT_EQ(stored["rotation"][0][1].get<double>(), camera.rotation[0][1]);
}

// The states a newer or damaged version may leave: landmarks of another form, a state that is
// no object, arrows whose points moved under another key.
TEST(PhotoList, AnEntryWithAnUnreadableStateComesBackByteForByte) {
    const json states[] = {json::parse("{\"landmarks\":5}"), json("a string"),
                           json::parse("{\"strokes\":[{\"path\":[[1,2],[3,4]]}]}")};
    for (const json& state : states) {
        json unreadable = storedPhoto("back");
        // Only the state is damaged. The name and camera stay good, so whatever is missing from
        // the record afterwards is missing because of the state.
        unreadable["state"] = state;
        // A key the reader does not know must survive too. That works only if the entry is kept as
        // text and not rebuilt from the fields.
        unreadable["lens"] = "future";
        // The unreadable entry stands between two good ones, to show that it disturbs neither the
        // one before nor the one after it.
        const std::string text =
            json::array({storedPhoto("front"), unreadable, storedPhoto("left")}).dump();

        PhotoListRead read = readPhotoList(text);
        ASSERT_EQ(read.list.photos.size(), 3u) << state;
        ASSERT_EQ(read.problems.size(), 1) << state;
        // The list's problem begins with the photo's name, while the record's own readError below
        // has the same message without it.
        EXPECT_TRUE(read.problems[0].startsWith("back: reference photo state: "))
            << read.problems[0].toStdString();
        const PhotoRecord& kept = read.list.photos[1];
        EXPECT_EQ(kept.name, "back");
        // The stored camera was usable, but an entry kept as text does not count as lined up.
        EXPECT_FALSE(kept.linedUp);
        EXPECT_TRUE(kept.readError.startsWith("reference photo state: "))
            << kept.readError.toStdString();
        EXPECT_TRUE(read.list.photos[0].linedUp);
        EXPECT_TRUE(read.list.photos[2].linedUp);
        EXPECT_EQ(writePhotoList(read.list), text) << state;

        // An edit of the first photo leaves the kept entry's text as it was.
        read.list.photos[0].state.addLandmark(0, photoPoint(1.0f, 2.0f));
        const std::string edited = writePhotoList(read.list);
        // The first check proves that the edit reached the text. Without it, the search below
        // would also pass if nothing had been written anew.
        EXPECT_NE(edited, text);
        EXPECT_NE(edited.find(unreadable.dump()), std::string::npos) << state;
    }
}

// Foreign entries have no place among the photos, so their position is lost on the first write: 7
// stood before the photo and comes after it. Their own order and their text stay as they were.
TEST(PhotoList, EntriesThatAreNoPhotosAreKeptAfterThePhotos) {
    const std::string front = storedPhoto("front").dump();
    const std::string text = "[7," + front + ",null,\"x\"]";
    const PhotoListRead read = readPhotoList(text);
    ASSERT_EQ(read.list.photos.size(), 1u);
    EXPECT_EQ(read.list.foreignEntries, (std::vector<std::string>{"7", "null", "\"x\""}));
    ASSERT_EQ(read.problems.size(), 3);
    // Problems count the entries from 1. The 7 is the first entry of the array, so its problem is
    // about photo 1.
    EXPECT_TRUE(read.problems[0].startsWith("photo 1: ")) << read.problems[0].toStdString();
    EXPECT_EQ(writePhotoList(read.list), "[" + front + ",7,null,\"x\"]");
}

// A field of the wrong type or range falls back to its default instead of refusing the photo, and
// an entry gives at most one problem however many fields are wrong. The second case has three bad
// fields and still counts once.
TEST(PhotoList, WrongTypedFieldsReadAsTheirDefaultsWithOneProblem) {
    const struct {
        const char* entry;
        QString name;
        int width;
        int height;
        bool problem;
    } cases[] = {
        {"{\"name\":12,\"width\":1e30,\"height\":480}", "", 0, 480, true},
        {"{\"name\":\"a\",\"image\":[1],\"width\":-1,\"height\":2147483648}", "a", 0, 0, true},
        {"{\"name\":\"a\",\"width\":\"640\",\"height\":10.5}", "a", 0, 0, true},
        {"{\"name\":\"a\",\"width\":2147483647,\"height\":480.0}", "a", 2147483647, 480, false},
        {"{}", "", 0, 0, false},
    };
    for (const auto& c : cases) {
        PhotoListRead read;
        // A number such as 1e30 does not fit an int, so a careless conversion could throw or give
        // a random size. The result is declared outside the macro to be usable after it.
        EXPECT_NO_THROW(read = readPhotoList(std::string("[") + c.entry + "]")) << c.entry;
        ASSERT_EQ(read.list.photos.size(), 1u) << c.entry;
        EXPECT_EQ(read.list.photos[0].name, c.name) << c.entry;
        EXPECT_EQ(read.list.photos[0].width, c.width) << c.entry;
        EXPECT_EQ(read.list.photos[0].height, c.height) << c.entry;
        EXPECT_EQ(read.problems.size(), c.problem ? 1 : 0) << c.entry;
    }
}

// Three ways to be no array: text that breaks off, an object that would be a fine entry by itself,
// and a bare number. None of them may throw or pass silently.
TEST(PhotoList, TextThatIsNoArrayGivesNoPhotosAndSaysSo) {
    for (const char* text : {"{", "{\"name\":\"a\"}", "5"}) {
        const PhotoListRead read = readPhotoList(text);
        EXPECT_TRUE(read.list.photos.empty()) << text;
        EXPECT_EQ(read.problems.size(), 1) << text;
    }
}

// A list of every kind the writer meets: texts to escape, masks or none, cameras lined up or
// not (extreme and signed-zero numbers among them), kept entries and foreign ones.
PhotoList generatedList() {
    // Each name puts a different strain on the text writer: quotes and backslashes, two- and
    // three-byte characters, control characters, a four-byte character that is a surrogate pair in
    // QString, and nothing at all.
    const QString names[] = {"front",
                             "quote \" back\\slash",
                             "t\u00e9te \u20ac",
                             "tab\tline\n",
                             QString::fromUtf8("\xf0\x9f\x98\x80 smile"),
                             ""};
    PhotoList list;
    for (int p = 0; p < 6; ++p) {
        PhotoRecord photo = photoWithLandmark(names[p]);
        photo.imagePath = "/photos/" + names[p] + ".jpg";
        // Widths run from 0 to 4985 and heights downward from the largest int, so the first photo
        // has both ends at once.
        photo.width = p * 997;
        photo.height = 2147483647 - p;
        // Photos 1, 3 and 5 get a mask, the others are written with null.
        if (p % 2 == 1)
            photo.maskPath = "/masks/" + names[p] + ".png";
        // Photo p gets p more landmarks and p arrows, so the first has no arrows and the last has
        // five. At i = 0 the product -7.25 * 0 is a negative zero, so the signed zero turns up
        // among the landmarks as well as in the arrows.
        for (int i = 0; i < p; ++i) {
            photo.state.addLandmark(0, photoPoint(0.1f * float(i), -7.25f * float(i)));
            photo.state.addFlowArrow({{float(i), 0.3f}, {1e-8f, -0.0f}}, i % 2 == 0);
        }
        // Photos 2 and 5 stay without a camera. Of the rest, photo 1 has a height of -0.0, photo 3
        // one of 3e-300, and photo 4 a focal length of 1e20, numbers where a hand-written
        // formatter is most likely to differ from the library.
        if (p % 3 != 2) {
            photo.camera = tiltedCamera();
            photo.camera.position.y = p == 1 ? -0.0 : 1e-300 * p;
            photo.camera.focalPx = p == 4 ? 1e20 : 912.5 + p;
            photo.linedUp = true;
        }
        list.photos.push_back(std::move(photo));
    }
    // This replaces everything set on photo 3 when the list is written, so a comparison of that
    // record's fields with what is read back would fail.
    list.photos[3].unreadEntry = R"({"lens":"future","name":"kept","state":5})";
    list.foreignEntries = {"7", "null", R"([1,{"a":"b"}])"};
    return list;
}

// The old writer's document of a photo: each field as a JSON value, dumped by the library.
json photoDocument(const PhotoRecord& photo) {
    // Both branches of each choice are wrapped in json, since the conditional needs one common
    // type. The order of the keys here does not matter, because the library sorts them.
    return {{"camera", photo.linedUp ? cameraToJson(photo.camera) : json(nullptr)},
            {"height", photo.height},
            {"image", photo.imagePath.toStdString()},
            {"mask", photo.maskPath.isEmpty() ? json(nullptr) : json(photo.maskPath.toStdString())},
            {"name", photo.name.toStdString()},
            {"state", json::parse(ReferencePhotoState::toJson(photo.state.annotations()))},
            {"width", photo.width}};
}

// Turns the camera into bit patterns because == on doubles takes -0.0 and 0.0 as equal and a NaN
// as unequal to itself. Comparing bits finds a lost sign and still accepts two readers that agree
// on the same odd value.
std::vector<std::uint64_t> cameraBits(const PhotoCamera& camera) {
    std::vector<std::uint64_t> bits;
    for (const auto& row : camera.rotation)
        for (const double value : row)
            bits.push_back(std::bit_cast<std::uint64_t>(value));
    for (const double value :
         {camera.position.x, camera.position.y, camera.position.z, camera.focalPx,
          camera.imageWidth, camera.imageHeight, camera.principalOffsetX, camera.principalOffsetY})
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

// Compares two reads of the same text in everything the records hold. A fatal failure leaves only
// this helper, so a loop that calls it goes on to its next text.
void expectSameRead(const PhotoListRead& read, const PhotoListRead& expected,
                    const std::string& text) {
    EXPECT_EQ(read.problems, expected.problems) << text;
    EXPECT_EQ(read.list.foreignEntries, expected.list.foreignEntries) << text;
    // Has to stop the helper when it fails, since the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(read.list.photos.size(), expected.list.photos.size()) << text;
    for (std::size_t i = 0; i < read.list.photos.size(); ++i) {
        const PhotoRecord& a = read.list.photos[i];
        const PhotoRecord& b = expected.list.photos[i];
        EXPECT_EQ(a.name, b.name) << text;
        EXPECT_EQ(a.imagePath, b.imagePath) << text;
        EXPECT_EQ(a.width, b.width) << text;
        EXPECT_EQ(a.height, b.height) << text;
        EXPECT_EQ(a.maskPath, b.maskPath) << text;
        EXPECT_EQ(ReferencePhotoState::toJson(a.state.annotations()),
                  ReferencePhotoState::toJson(b.state.annotations()))
            << text;
        // Equal annotations do not prove that the states were built alike, so the revision is
        // compared on its own.
        EXPECT_EQ(a.state.revision(), b.state.revision()) << text;
        EXPECT_EQ(a.linedUp, b.linedUp) << text;
        EXPECT_EQ(cameraBits(a.camera), cameraBits(b.camera)) << text;
        EXPECT_EQ(a.unreadEntry, b.unreadEntry) << text;
        EXPECT_EQ(a.readError, b.readError) << text;
    }
}

// The writer makes its text by hand, and this test holds it to the library's output for the same
// values. The read that follows is compared both with the document reader and with the list the
// text came from.
TEST(PhotoList, AGeneratedListIsTheJsonLibrarysDumpAndReadsBackAsWritten) {
    const PhotoList list = generatedList();
    const std::string text = writePhotoList(list);
    std::string expected = "[";
    // The size is above 1 as soon as an entry follows the opening bracket, so the first photo gets
    // no comma. The foreign entries below can always take one, because the generated list has
    // photos.
    for (const PhotoRecord& photo : list.photos)
        expected += (expected.size() > 1 ? "," : "") +
                    (photo.unreadEntry.empty() ? photoDocument(photo).dump() : photo.unreadEntry);
    for (const std::string& entry : list.foreignEntries)
        expected += "," + entry;
    EXPECT_EQ(text, expected + "]");

    const PhotoListRead read = readPhotoList(text);
    expectSameRead(read, readPhotoListDocument(text), text);
    ASSERT_EQ(read.list.photos.size(), list.photos.size());
    for (std::size_t i = 0; i < list.photos.size(); ++i) {
        if (i == 3)
            continue; // the kept entry
        const PhotoRecord& back = read.list.photos[i];
        EXPECT_EQ(back.name, list.photos[i].name);
        EXPECT_EQ(back.imagePath, list.photos[i].imagePath);
        EXPECT_EQ(back.maskPath, list.photos[i].maskPath);
        // Only the points' positions are stored.
        EXPECT_EQ(ReferencePhotoState::toJson(back.state.annotations()),
                  ReferencePhotoState::toJson(list.photos[i].state.annotations()))
            << i;
        EXPECT_EQ(back.linedUp, list.photos[i].linedUp) << i;
    }
    // Photo 3 and the foreign entries were left out of the field checks, and this comparison
    // covers them.
    EXPECT_EQ(writePhotoList(read.list), text);
}

// Uses the entry reader directly, without the list around it, so an entry in the writer's own form
// that it turned down would fail here and not go unnoticed behind a slower way of reading.
TEST(PhotoList, EntriesTheWriterWroteReadWithoutADocument) {
    // The loop binds to a member of the returned list, which keeps the whole temporary alive until
    // the loop ends.
    for (const PhotoRecord& photo : generatedList().photos) {
        std::string text;
        appendPhotoEntryText(text, photo);
        velloran::detail::JsonCursor cursor(text);
        PhotoRecord back;
        ASSERT_TRUE(readPhotoEntryText(cursor, back)) << text;
        // The cursor has to stop right behind the entry, since in a list the next comma or bracket
        // is read from there.
        EXPECT_TRUE(cursor.atEnd()) << text;
        std::string again;
        appendPhotoEntryText(again, back);
        EXPECT_EQ(again, text);
    }
    std::string camera;
    appendCameraText(camera, tiltedCamera());
    EXPECT_EQ(camera, cameraToJson(tiltedCamera()).dump());
}

TEST(PhotoList, ReadsRareFormsAndProblemsAsTheDocumentDoes) {
    const std::string front = storedPhoto("front").dump();
    // Replaces the camera in the text and not in the json value, because a value could hold
    // neither a repeated key nor 1e400. The camera is the first key, so the cut starts at 1,
    // behind the brace, and the 9 extra characters are the quoted key and its colon.
    auto withCamera = [](const std::string& camera) {
        json entry = storedPhoto("side");
        return "[" +
               entry.dump().replace(1, entry["camera"].dump().size() + 9, "\"camera\":" + camera) +
               "]";
    };
    // The texts cover what the writer does not produce but a file may contain: indentation, a byte
    // order mark, text behind the array, a trailing comma, repeated keys, escapes, whole numbers
    // in other notations, numbers beyond a double, deep nesting, and cameras with too few, too
    // many or wrong elements.
    const std::vector<std::string> texts = {
        writePhotoList(generatedList()),
        json::parse(writePhotoList(generatedList())).dump(2),
        "\xEF\xBB\xBF[" + front + "]",
        "[" + front + "] x",
        "[" + front + ",]",
        " [ ] ",
        "[]",
        "[",
        "{}",
        "[{}]",
        "[{},{},7]",
        R"([{"name":"a","name":"b"}])",
        R"([{"name":"\u00e9\ud83d\ude00","image":"a\/b"}])",
        R"([{"width":4000.0,"height":3e3}])",
        R"([{"width":"640","height":true,"name":12,"image":null}])",
        R"([{"width":1e400,"height":-0}])",
        R"([{"mask":5},{"mask":["m"]},{"mask":"m.png","mask":null}])",
        R"([{"state":{"landmarks":5}},{"state":"x"},{"state":{},"state":{}}])",
        R"([{"state":{"strokes":[{"path":[[1,2]]}]},"lens":"future","name":"n"}])",
        R"([7,null,"x",[1,{"b":2,"a":1}],{"name":"after"},true,1.50])",
        R"([[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]])",
        withCamera("5"),
        withCamera("null"),
        withCamera("{}"),
        withCamera(R"({"focal_px":0,"position":[0,0,0],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":-5,"position":[0,0,0],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":1e400,"position":[0,0,0],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":9,"position":[0,0],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":9,"position":[0,0,0,1],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":9,"position":[0,0,0],"rotation":[[1,0,0],[0,1,0],[0,0,1],[]]})"),
        withCamera(R"({"focal_px":9,"position":[0,0,0],"rotation":[[1,0,0,7],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":9,"position":[0,null,0],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(
            R"({"focal_px":9,"focal_px":8,"position":[0,0,0],"rotation":[[1,0,0],[0,1,0],[0,0,1]]})"),
        withCamera(R"({"focal_px":9,"position":[0,0,0],"rotation":[[1,0,0],[0,1,0],[0,0,true]]})"),
        withCamera(
            R"({"focal_px":9,"position":[1,2,3],"rotation":[[1,0,0],[0,1,0],[0,0,1]],"k":[1]})"),
    };
    // No expected values are written down here. The document reader decides what is right,
    // including which of two repeated keys counts and how a problem is worded.
    for (const std::string& text : texts)
        expectSameRead(readPhotoList(text), readPhotoListDocument(text), text);
}

// Every one-byte change of a stored list, at every depth (list, entry, camera, state, points),
// gives what the document gives: the same records and the same problem texts.
TEST(PhotoList, EveryOneByteChangeReadsAsTheDocumentReadsIt) {
    // One record with every optional part set and one with almost nothing, followed by a foreign
    // entry, so that the changes fall on filled fields, on nulls and on the border between photos
    // and the rest.
    PhotoRecord lined = photoWithLandmark("a");
    lined.camera = tiltedCamera();
    lined.linedUp = true;
    lined.maskPath = "m";
    lined.state.addFlowArrow({{1.0f, 2.0f}, {3.0f, 4.5f}}, true);
    PhotoRecord plain;
    plain.name = "b";
    const std::string text = writePhotoList({{lined, plain}, {"7"}});
    // Mostly characters with a meaning in JSON: quotes, brackets, separators and the parts of
    // numbers. They turn one valid form into another or break it, where a random letter would
    // mostly just spoil a name.
    const std::string replacements = "x\"{}[],:0-.en ";
    int problemTexts = 0;
    for (const std::string& mutated : testing::oneByteChanges(text, replacements)) {
        PhotoListRead read;
        // Stops at the first text that throws, because there is then no read to compare.
        ASSERT_NO_THROW(read = readPhotoList(mutated)) << mutated;
        const PhotoListRead expected = readPhotoListDocument(mutated);
        problemTexts += int(expected.problems.size());
        expectSameRead(read, expected, mutated);
    }
    // Guards against an empty success: if the changes were few or harmless, the two readers would
    // agree without the error paths ever being compared.
    EXPECT_GT(problemTexts, 1000); // the changes reach the problems
}

} // namespace
} // namespace velloran::app
