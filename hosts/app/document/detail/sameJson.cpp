#include "app/document/detail/sameJson.h"

#include <bit>
#include <cstdint>

namespace velloran::app::detail {

namespace {

// A signed and an unsigned integer write the same digits when they are the same number; ==
// wraps the unsigned one, so the largest would pass for -1.
bool sameInteger(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() == b.type())
        return a == b;
    const nlohmann::json& whole = a.is_number_unsigned() ? a : b;
    const auto value = (a.is_number_unsigned() ? b : a).get<int64_t>();
    return value >= 0 && static_cast<uint64_t>(value) == whole.get<uint64_t>();
}

} // namespace

bool sameJson(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number_integer() && b.is_number_integer())
        return sameInteger(a, b);
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    switch (a.type()) {
    case nlohmann::json::value_t::object:
        for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right)
            if (left.key() != right.key() || !sameJson(*left, *right))
                return false;
        return true;
    case nlohmann::json::value_t::array:
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i]))
                return false;
        return true;
    case nlohmann::json::value_t::number_float:
        return std::bit_cast<uint64_t>(a.get<double>()) == std::bit_cast<uint64_t>(b.get<double>());
    default:
        return a == b;
    }
}

} // namespace velloran::app::detail
