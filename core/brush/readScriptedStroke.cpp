/*
 * Turns the text of a scripted stroke into pixels and key flags. The text is split at white space,
 * leading flag tokens are consumed, and each remaining token is split at its commas and read as a
 * pixel or a world point. The first bad token ends the read with a message in place of the stroke,
 * so no partial stroke is returned.
 */
#include "brush/readScriptedStroke.h"

#include "brush/detail/scriptedText.h"

#include <string_view>

namespace velloran {

namespace {

// The pieces between the commas, empty ones kept.
std::vector<std::string_view> commaParts(std::string_view token) {
    // There is one more piece than there are commas: "5," gives "5" and an empty piece, so it
    // still counts as a pair.
    std::vector<std::string_view> parts;
    for (std::size_t comma = token.find(','); comma != std::string_view::npos;
         comma = token.find(',')) {
        parts.push_back(token.substr(0, comma));
        token.remove_prefix(comma + 1);
    }
    parts.push_back(token);
    return parts;
}

// The number, or 0 when it does not read.
double coordinate(std::string_view text) {
    // ok is required by the reader but not looked at, so a bad number does not fail the stroke.
    bool ok = false;
    return detail::readDouble(text, ok);
}

float worldCoordinate(std::string_view text) {
    bool ok = false;
    return detail::readFloat(text, ok);
}

} // namespace

std::variant<ScriptedStrokePixels, std::string>
readScriptedStroke(const std::string& text, const StrokeProjection& project) {
    // The tokens are views, so text must stay alive while they are used; the messages copy the
    // token they quote.
    const std::vector<std::string_view> tokens = detail::splitAtSpaces(text);
    ScriptedStrokePixels stroke;
    bool world = false;
    std::size_t first = 0;
    // Flags may come in any order and repeat, but they end at the first other token. In "1,2
    // ctrl:" the flag comes too late, has no comma and is refused as a point.
    for (; first < tokens.size(); ++first) {
        if (tokens[first] == "ctrl:")
            stroke.ctrl = true;
        else if (tokens[first] == "shift:")
            stroke.shift = true;
        else if (tokens[first] == "world:")
            world = true;
        else
            break;
    }
    for (std::size_t i = first; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        const std::vector<std::string_view> parts = commaParts(token);
        // Three numbers count as a world point only after "world:"; pairs remain pixels either
        // way, so a stroke can mix the two.
        if (world && parts.size() == 3) {
            const Vec3f point{worldCoordinate(parts[0]), worldCoordinate(parts[1]),
                              worldCoordinate(parts[2])};
            StrokePixel pixel;
            if (!project(point, pixel))
                return "--stroke-world: " + std::string(token) + " is behind the camera";
            stroke.points.push_back(pixel);
        } else if (parts.size() == 2) {
            stroke.points.push_back({coordinate(parts[0]), coordinate(parts[1])});
        } else {
            return "--stroke takes \"x,y x,y ...\", got " + std::string(token);
        }
    }
    return stroke;
}

} // namespace velloran
