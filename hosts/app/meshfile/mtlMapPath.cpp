/*
 * Turns the arguments of an MTL map statement into a texture path: options are skipped first, then
 * the remaining words are joined, and the folder is put in front last.
 */
#include "app/meshfile/mtlMapPath.h"

#include "app/meshfile/detail/objText.h"

#include <algorithm>

namespace velloran::app {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A '-' before a digit is a negative value, not an option, so "-1" is skipped as a number after
// its option.
bool isOption(std::string_view token) {
    return token.size() >= 2 && token[0] == '-' && !isDigit(token[1]);
}

bool looksNumeric(std::string_view token) {
    if (token.empty())
        return false;
    return isDigit(token[0]) || token[0] == '.' ||
           (token[0] == '-' && token.size() > 1 && isDigit(token[1]));
}

} // namespace

std::string mtlMapPath(std::string_view arguments, std::string_view textureFolder) {
    std::string_view rest = arguments;
    std::string_view token = detail::nextToken(rest);
    // For "-bm 0.5 skin\tex.png" and the folder "props/", this loop drops "-bm" and "0.5", and the
    // steps below give "props/skin/tex.png".
    while (isOption(token)) {
        token = detail::nextToken(rest);
        while (looksNumeric(token))
            token = detail::nextToken(rest);
    }
    std::string path;
    for (; !token.empty(); token = detail::nextToken(rest)) {
        if (!path.empty())
            path += ' ';
        path += token;
    }
    // An empty path names no texture, not the folder.
    if (path.empty())
        return path;
    std::replace(path.begin(), path.end(), '\\', '/');
    // A second character ':' marks a drive path such as "C:/tex.png", which must not get the
    // folder in front.
    const bool absolute = path[0] == '/' || (path.size() > 1 && path[1] == ':');
    if (absolute || textureFolder.empty())
        return path;
    return std::string(textureFolder) + path;
}

} // namespace velloran::app
