/*
 * Checks how theme documents are read, merged over their parents and searched for colours and
 * scalars. Merging is tested twice, against results written out here and against the external jq
 * program, which must be installed for those tests to pass. Further tests load the built-in themes
 * and the special cases in the test-only folder, and look at the raw JSON, at name resolution or
 * at the accessors on top. Raw documents keep names and literals as strings; they become colours
 * only through the lookup functions.
 */
#include "themeFixtures.h"

#include "app/ui/graphColors.h"
#include "app/ui/themeChoice.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFiles.h"
#include "app/ui/themeLookup.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velloran::app::theme {
namespace {

using nlohmann::json;

// `file` closes when the function returns, so the bytes are flushed before another process reads
// them. A failed write returns -1 and so never equals the size.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// jq's recursive merge (`jq -S -s '.[0] * .[1]'`) of two documents: the peer of mergeJson.
json jqMerge(const QByteArray& base, const QByteArray& over) {
    // Removes the folder with both documents when it goes out of scope, so it has to outlive the
    // jq process.
    QTemporaryDir folder;
    const QString basePath = folder.filePath(QStringLiteral("base.json"));
    const QString overPath = folder.filePath(QStringLiteral("over.json"));
    // Records a failure and returns a null document, since gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    if (!writeBytes(basePath, base) || !writeBytes(overPath, over)) {
        ADD_FAILURE() << "cannot write the documents for jq";
        return json();
    }
    QProcess jq;
    // The arguments go to jq directly, without a shell, so the filter needs no quoting. -s gathers
    // the two files into one array, which is why the order of the paths decides which document
    // wins.
    jq.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("-s"),
                                    QStringLiteral(".[0] * .[1]"), basePath, overPath});
    // waitForFinished is false when jq cannot be started as well as after 30 seconds. The exit
    // code means something only after a normal exit, so it is tested last.
    if (!jq.waitForFinished(30000) || jq.exitStatus() != QProcess::NormalExit ||
        jq.exitCode() != 0) {
        ADD_FAILURE() << "jq failed (scripts/setup installs it): "
                      << jq.readAllStandardError().toStdString();
        return json();
    }
    const QByteArray merged = jq.readAllStandardOutput();
    return json::parse(merged.begin(), merged.end());
}

// A missing resource is recorded as a failure without stopping the test; the caller then gets
// empty bytes.
QByteArray resourceBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QByteArray bytesOf(const json& document) { return QByteArray::fromStdString(document.dump()); }

struct MergeCase {
    const char* what;
    json base;
    json over;
    json merged;
};

TEST(themeFilesTest, MergeIsDeepForObjectsAndReplacesEverythingElseAsJqDoes) {
    const std::vector<MergeCase> cases{
        {"objects merge key by key",
         json::parse(R"({"graph": {"a": 1, "b": {"c": 2, "d": 3}}, "kept": true})"),
         json::parse(R"({"graph": {"b": {"d": 4}, "e": 5}})"),
         json::parse(R"({"graph": {"a": 1, "b": {"c": 2, "d": 4}, "e": 5}, "kept": true})")},
        {"arrays are replaced whole", json::parse(R"({"sliders": ["blue", "yellow", "red"]})"),
         json::parse(R"({"sliders": ["red"]})"), json::parse(R"({"sliders": ["red"]})")},
        {"a null replaces an object", json::parse(R"({"palette": {"red": "#FF0000"}})"),
         json::parse(R"({"palette": null})"), json::parse(R"({"palette": null})")},
        {"a null replaces a value", json::parse(R"({"palette": {"red": "#FF0000", "x": 1}})"),
         json::parse(R"({"palette": {"red": null}})"),
         json::parse(R"({"palette": {"red": null, "x": 1}})")},
        {"an object replaces a value", json::parse(R"({"a": 1})"),
         json::parse(R"({"a": {"b": 2}})"), json::parse(R"({"a": {"b": 2}})")},
        {"a value replaces an object", json::parse(R"({"a": {"b": 2}})"),
         json::parse(R"({"a": "x"})"), json::parse(R"({"a": "x"})")},
        {"an empty object changes nothing", json::parse(R"({"a": [1], "b": {"c": null}})"),
         json::object(), json::parse(R"({"a": [1], "b": {"c": null}})")},
    };
    for (const MergeCase& c : cases) {
        // mergeJson changes its first argument, so it works on a copy and c.base stays intact for
        // jq. In the first case graph.b.d goes from 3 to 4, c and a are kept, and e is added. A
        // null is stored as a value and does not remove the key, unlike in a JSON merge patch.
        json merged = c.base;
        mergeJson(merged, c.over);
        EXPECT_EQ(merged, c.merged) << c.what;
        EXPECT_EQ(merged, jqMerge(bytesOf(c.base), bytesOf(c.over))) << c.what;
    }
}

TEST(themeFilesTest, BuiltInThemesMergeOverPlayfulAsJqMergesThem) {
    const QByteArray playful = resourceBytes(QStringLiteral(":/velloran/themes/playful.json"));
    for (const QString& theme : builtInThemes) {
        // Starts from a fresh playful for each theme, so nothing carries over from the one before.
        // Playful itself is merged over itself, which changes nothing.
        json merged = readThemeFile(QStringLiteral("playful"));
        mergeJson(merged, readThemeFile(theme));
        const QByteArray file =
            resourceBytes(QStringLiteral(":/velloran/themes/%1.json").arg(theme));
        EXPECT_EQ(merged, jqMerge(playful, file)) << theme.toStdString();
        EXPECT_EQ(loadThemeJson(theme, 0), merged) << theme.toStdString();
    }
}

TEST(themeFilesTest, OnlyCharcoalIsNotGlass) {
    for (const QString& theme : builtInThemes) {
        const ScopedTheme current(theme);
        EXPECT_EQ(glass(), theme != QStringLiteral("charcoal")) << theme.toStdString();
    }
}

TEST(themeFilesTest, NamesResolveThroughPaletteThenUi) {
    const ScopedTheme playful(QStringLiteral("playful"));
    EXPECT_EQ(uiColor("accent"), hex("#2F7BF6"));      // "blue", from the palette
    EXPECT_EQ(resolveColor("accent"), hex("#2F7BF6")); // "ui"."accent", then "palette"."blue"
    EXPECT_EQ(resolveColor("blue"), hex("#2F7BF6"));
    EXPECT_FALSE(resolveColor("").isValid());
    EXPECT_FALSE(resolveColor("nothing").isValid());
    EXPECT_EQ(resolveColor("#abc"), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(resolveColor("#80FF0000"), QColor(255, 0, 0, 128)); // alpha first
}

TEST(themeFilesTest, PathsAndScalarsOfTheWrongKindGiveTheDefault) {
    const ScopedTheme playful(QStringLiteral("playful"));
    // The path and key are matched as written here, in contrast to portColor, which accepts a port
    // type in any case.
    EXPECT_EQ(themedColor({"graph", "ports"}, "Mesh"), hex("#2ECC8F"));
    EXPECT_FALSE(themedColor({"graph", "cornerRadius"}, "Mesh").isValid()); // not an object
    EXPECT_FALSE(themedColor({"graph"}, "cornerRadius").isValid());         // not a string
    EXPECT_FALSE(themedColor({"nowhere"}, "red").isValid());
    // The type of the default selects the kind of JSON value accepted: 0.0 asks for a number,
    // false for a boolean. Any other kind counts as absent.
    EXPECT_EQ(value("graph", "cornerRadius", 0.0), 14.0);
    EXPECT_EQ(value("graph", "headerStyle", 5.0), 5.0);      // a string is no number
    EXPECT_EQ(value("graph", "cornerRadius", false), false); // a number is no boolean
    EXPECT_EQ(value("ui", "glass", false), true);
    EXPECT_EQ(value("nowhere", "glass", false), false);
}

TEST(themeFilesTest, TheCachedDocumentFollowsTheCurrentTheme) {
    // No theme is set first, so the test relies on a glass theme being current on entry. The
    // reference stays valid across a change of theme, but the contents behind it are replaced.
    const json& document = currentThemeJson();
    EXPECT_EQ(document.at("ui").at("glass"), true);
    {
        const ScopedTheme charcoal(QStringLiteral("charcoal"));
        EXPECT_EQ(currentThemeJson().at("ui").at("glass"), false);
        EXPECT_EQ(&currentThemeJson(), &document);
    }
    EXPECT_EQ(currentThemeJson().at("ui").at("glass"), true);
}

TEST_F(TestThemesTest, FilesThatAreNoObjectReadAsEmptyObjects) {
    for (const char* name : {"array", "number", "broken", "not_installed"})
        EXPECT_EQ(readThemeFile(QString::fromLatin1(name)), json::object()) << name;
    // An unreadable theme counts as an empty object, which names no parent and adds no keys, so
    // plain playful is left.
    EXPECT_EQ(loadThemeJson(QStringLiteral("broken"), 0), readThemeFile(QStringLiteral("playful")));
}

TEST_F(TestThemesTest, AnEmptyExtendsHasNoParent) {
    const json loaded = loadThemeJson(QStringLiteral("no_parent"), 0);
    EXPECT_EQ(loaded, readThemeFile(QStringLiteral("no_parent")));
    // Playful has a palette, so its absence shows that playful was not merged underneath.
    EXPECT_FALSE(loaded.contains("palette"));
}

TEST_F(TestThemesTest, AMissingParentEndsOverPlayful) {
    const json loaded = loadThemeJson(QStringLiteral("missing_parent"), 0);
    // The blue is playful's, reached although the named parent has no file.
    EXPECT_EQ(loaded.at("palette").at("blue"), "#2F7BF6");
    EXPECT_EQ(loaded.at("ui").at("text"), "#010203");
    EXPECT_EQ(loaded.at("ui").at("panel"), "#26282D");
}

TEST_F(TestThemesTest, AThemeExtendingItselfNeverReachesPlayful) {
    // The load has to end in spite of the loop. Merging a document over itself leaves it as it is,
    // so the result equals the file.
    const json loaded = loadThemeJson(QStringLiteral("self_parent"), 0);
    EXPECT_EQ(loaded, readThemeFile(QStringLiteral("self_parent")));
    EXPECT_FALSE(loaded.contains("palette"));
}

TEST_F(TestThemesTest, AChildKeepsItsParentsOtherKeys) {
    const ScopedTheme child(QStringLiteral("graph_child"));
    EXPECT_EQ(nodeCornerRadius(), 8);
    EXPECT_EQ(nodeBody(), hex("#2A2C31"));
    EXPECT_EQ(portColor("mesh"), hex("#2ECC8F"));
    EXPECT_FALSE(tintedHeaders());
    // The one-colour list replaced playful's four.
    EXPECT_EQ(sliderColor(QColor(1, 2, 3)), hex("#FF4D4F"));
    // A null in the child replaced the colour.
    EXPECT_TRUE(currentThemeJson().at("palette").at("purple").is_null());
    // The null hides playful's #A36BFF, so a child can take a colour away as well as change it.
    EXPECT_FALSE(purple().isValid());
    EXPECT_EQ(red(), hex("#FF4D4F"));
}

TEST_F(TestThemesTest, ANameChainFollowsFourNamesToALiteral) {
    const ScopedTheme chain(QStringLiteral("chain"));
    EXPECT_EQ(resolveColor("a"), hex("#112233")); // a, b, c, d, then the literal at depth 4
    EXPECT_FALSE(resolveColor("v").isValid());    // the fifth name, z, is not followed
    EXPECT_EQ(resolveColor("z"), hex("#112233"));
    // The second argument is the depth already reached. At 4 a literal is still read but a name is
    // no longer looked up, which also ends the endless chain of "self".
    EXPECT_EQ(resolveColor("#112233", 4), hex("#112233"));
    EXPECT_FALSE(resolveColor("d", 4).isValid());
    EXPECT_FALSE(resolveColor("self").isValid());
    EXPECT_EQ(uiColor("accent"), hex("#112233")); // "b" and three more
}

TEST_F(TestThemesTest, APaletteStringIsFinalEvenWhenInvalid) {
    const ScopedTheme hit(QStringLiteral("palette_hit"));
    // The lookup stops at a string in the palette, even one that gives no colour; only another
    // kind of value lets it go on.
    EXPECT_FALSE(resolveColor("tone").isValid());     // "ui"."tone" is not consulted
    EXPECT_EQ(resolveColor("shade"), hex("#445566")); // a number moves on to "ui"
}

TEST_F(TestThemesTest, AMalformedLiteralIsInvalidAndTheFallbackShows) {
    // Five digits match none of the lengths Qt reads. No theme has to be set for this, since a
    // literal is not looked up.
    EXPECT_FALSE(resolveColor("#12345").isValid());
    const ScopedTheme bad(QStringLiteral("bad_literal"));
    EXPECT_FALSE(uiColor("raised").isValid());
    EXPECT_EQ(raisedFill(), QColor(58, 60, 66));
    EXPECT_EQ(hoverFill(), hex("#3C4048")); // the rest is playful's
}

} // namespace
} // namespace velloran::app::theme
