/*
 * Checks two text helpers of the panels: labelFromName, which turns a camel case name into a
 * label, and jsonPreview, which shortens a JSON value for display.
 */
#include "app/panels/labelFromName.h"
#include "app/panels/jsonPreview.h"
#include "app/ui/tests/qtPrinters.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(labelFromName, SplitsBeforeCapitalsAndKeepsOnlyTheFirstOne) {
    // Each later capital starts a new lower case word, so UV becomes "U v". A digit does not
    // split, and a leading underscore stays.
    const std::pair<const char*, const char*> cases[] = {
        {"rootStiffness", "Root stiffness"},
        {"UV", "U v"},
        {"amount", "Amount"},
        {"tipWidthScale", "Tip width scale"},
        {"x2Offset", "X2 offset"},
        {"", ""},
        {"_private", "_private"},
        {"größeFaktor", "Größe faktor"},
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(labelFromName(name), QString::fromUtf8(label)) << name;
}

TEST(jsonPreview, CutsTextsLongerThanSixtyCharacters) {
    // 58 letters and the two quotes make 60 characters, the longest text left whole.
    const std::string sixty(58, 'a');
    EXPECT_EQ(jsonPreview(sixty), QString::fromStdString("\"" + sixty + "\""))
        << "60 characters stay";
    const std::string sixtyOne(59, 'a');
    // 59 letters make 61 characters with the quotes. The cut text is the opening quote, 56 letters
    // and three dots, 60 in all, without a closing quote.
    EXPECT_EQ(jsonPreview(sixtyOne), QString::fromStdString("\"" + std::string(56, 'a') + "..."));
    EXPECT_EQ(jsonPreview(nlohmann::json{{"a", 1}}), QStringLiteral("{\"a\":1}"));
}

} // namespace
} // namespace velloran::app
