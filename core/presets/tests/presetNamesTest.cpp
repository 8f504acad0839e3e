/*
 * Runs tables of input and expected text through the three functions that turn a preset's name
 * into a title, check it, and join it into a node name.
 */
#include "presets/presetNames.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// One row of a table; failures print `in` between quotes so that blank inputs can be told apart.
struct TextCase {
    const char* in;
    const char* out;
};

TEST(PresetTitle, UnderscoresBecomeSpacesAndTheFirstLetterIsCapital) {
    // Underscores at the ends vanish, but the two inside "__wet__look" become two spaces. A
    // leading tab is kept, and "é" stays small because only ASCII letters are capitalised.
    const TextCase cases[] = {{"curly_bob", "Curly bob"},
                              {"__wet__look", "Wet  look"},
                              {"_", ""},
                              {"", ""},
                              {"\tx", "\tx"},
                              {"éa", "éa"},
                              {"Bob_", "Bob"}};
    for (const TextCase& c : cases)
        EXPECT_EQ(presetTitle(c.in), c.out) << "'" << c.in << "'";
}

TEST(CheckPresetName, BlankNamesAndFileNameCharactersAreRefused) {
    // An empty result means the name is accepted. The refusal names the first bad character by its
    // place in the name: "a/b:c" reports the slash, "a:b/c" the colon. Dots and outer spaces pass.
    const TextCase cases[] = {{"  ", "a preset needs a name"},
                              {"\t\r\n", "a preset needs a name"},
                              {"a/b:c", "a preset's name cannot hold /"},
                              {"a:b/c", "a preset's name cannot hold :"},
                              {"x\\y", "a preset's name cannot hold \\"},
                              {"?", "a preset's name cannot hold ?"},
                              {"a|b", "a preset's name cannot hold |"},
                              {"\"q\"", "a preset's name cannot hold \""},
                              {"<>", "a preset's name cannot hold <"},
                              {"*", "a preset's name cannot hold *"},
                              {" x ", ""},
                              {"..", ""},
                              {"curls.v2", ""}};
    for (const TextCase& c : cases)
        EXPECT_EQ(checkPresetName(c.in), c.out) << "'" << c.in << "'";
}

TEST(SplitWords, JoinsWordsIntoOneNodeName) {
    // Spaces, hyphens and underscores separate words, and runs of them count once. The first word
    // keeps its case, later ones get a capital: "Wet-look_2" gives Wet, Look and 2. Without a word
    // the result is "look", so it is never empty.
    const TextCase cases[] = {{"curly_bob", "curlyBob"},
                              {"soft curls", "softCurls"},
                              {"Wet-look_2", "WetLook2"},
                              {"  my look ", "myLook"},
                              {"-x", "x"},
                              {"", "look"},
                              {" -_", "look"},
                              {"a__b", "aB"},
                              {"a é", "aé"}};
    for (const TextCase& c : cases)
        EXPECT_EQ(splitWords(c.in), c.out) << "'" << c.in << "'";
}

} // namespace
} // namespace velloran
