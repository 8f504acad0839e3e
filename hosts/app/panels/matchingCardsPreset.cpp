/*
 * Finds the cards preset that a node's settings agree with by comparing five whole numbers, each
 * fetched through the caller's reader. A setting counts as equal whichever JSON number kind it is
 * stored in, so 12 and 12.0 both match 12.
 */
#include "app/panels/matchingCardsPreset.h"

#include "cards/cardsPresets.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran::app {

bool holdsWholeNumber(const nlohmann::json& value, std::int64_t number) {
    // This test has to come first, because is_number_integer() is also true for unsigned values,
    // and one of 2^63 or more would turn negative when read as int64_t.
    if (value.is_number_unsigned())
        return number >= 0 && value.get<std::uint64_t>() == static_cast<std::uint64_t>(number);
    if (value.is_number_integer())
        return value.get<std::int64_t>() == number;
    if (!value.is_number_float())
        return false;
    // 2^63 is exactly a double; [-2^63, 2^63) is the 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    // The cast runs last, after the finite and range tests, since converting a NaN or an
    // out-of-range double is undefined. Here 12.7 matches 12 and -0.5 matches 0.
    const double truncated = std::trunc(value.get<double>());
    return std::isfinite(truncated) && truncated >= -limit && truncated < limit &&
           static_cast<std::int64_t>(truncated) == number;
}

std::size_t
matchingCardsPreset(const std::function<nlohmann::json(const std::string&)>& paramValue) {
    const std::vector<CardsPreset>& presets = cardsPresets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const CardsPreset& preset = presets[i];
        const std::pair<const char*, std::int64_t> identifying[] = {
            {"cardsPerClump", preset.cardsPerClump},
            {"layers", preset.layers},
            {"segments", preset.segments},
            {"variations", preset.variations},
            {"flyawayCards", preset.flyawayCards}};
        bool matches = true;
        for (const auto& [param, number] : identifying)
            if (!holdsWholeNumber(paramValue(param), number)) {
                matches = false;
                break;
            }
        if (matches)
            return i;
    }
    return presets.size();
}

} // namespace velloran::app
