#include "app/overlay/hairColorFormat.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/overlay/hairColorDescription.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The decimals the registered description gives a HairColor parameter, -1 when unlisted.
int describedDecimals(const std::string& param) {
    for (const nlohmann::json& spec : hairColorDescription().at("params"))
        if (spec.at("name") == param)
            return spec.value("decimals", -1);
    return -1;
}

TEST(hairColorFormat, FollowsTheRegisteredDescription) {
    ASSERT_EQ(hairColorDescription().at("type"), "HairColor");
    // melanin's 0..1 range gives it 3 decimals, where the fallback has 2.
    ASSERT_EQ(describedDecimals("melanin"), 3);
    EXPECT_EQ(hairColorFormat("melanin")(0.12345), QStringLiteral("0.123"));
    EXPECT_EQ(hairColorFormat("melanin")(0.5), QStringLiteral("0.5"));
    // A fraction shows as the plain number beside its 0..1 track, never as a percentage.
    EXPECT_EQ(hairColorFormat("hueRandom")(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(hairColorFormat("tipStrength")(0.0625), QStringLiteral("0.063"));
    // Other units keep their suffix, the value unscaled.
    EXPECT_EQ(hairColorFormat("tilt")(3.5), QStringLiteral("3.5°"));
}

TEST(hairColorFormat, AParameterTheDescriptionDoesNotListShowsTwoDecimalsWithoutUnit) {
    ASSERT_EQ(describedDecimals("notAParameter"), -1);
    EXPECT_EQ(hairColorFormat("notAParameter")(0.12345), QStringLiteral("0.12"));
    EXPECT_EQ(hairColorFormat("")(-0.001), QStringLiteral("0"));
}

TEST(hairColorDescription, IsTakenOnceAndKept) {
    EXPECT_EQ(&hairColorDescription(), &hairColorDescription());
}

} // namespace
} // namespace velloran::app
