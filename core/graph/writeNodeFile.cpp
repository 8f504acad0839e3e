/*
 * Checks node file text, saves it under the id it declares and then drops the cached node library.
 * An import reads and checks its source first, then takes the same path as a direct save. The
 * cache is dropped last, so a save that throws leaves it alone.
 */
#include "graph/writeNodeFile.h"

#include "graph/GraphError.h"
#include "graph/NodeLibraryCache.h"
#include "graph/nodeFolders.h"
#include "graph/parseNodeFile.h"
#include "strands/readTextFile.h"
#include "strands/replaceFile.h"
#include "strands/utf8Path.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace velloran {

namespace {

// Through a sibling temporary, so that a failure part way never costs the previous file.
void replaceWithText(const std::filesystem::path& target, const std::string& text) {
    try {
        writeFileReplacing(target, [&](std::ostream& out) {
            out << text;
            // The empty test comes first because back() needs a character. Text without a final
            // line feed gains one; text that has one is written as it is.
            if (text.empty() || text.back() != '\n')
                out.put('\n');
        });
    } catch (const std::exception&) {
        throw GraphError("cannot write " + utf8FromPath(target));
    }
}

} // namespace

std::string writeNodeFile(const std::string& text, const std::string& folder) {
    const auto definition = nlohmann::ordered_json::parse(parseNodeFile(text));
    const std::string directory = folder.empty() ? userNodeFolder() : folder;
    if (directory.empty())
        throw GraphError("no folder to save the node in (set VELLORAN_USER_NODES)");
    // An error here is dropped: if the folder is really missing, the write below fails and names
    // the target.
    std::error_code ignored;
    std::filesystem::create_directories(pathFromUtf8(directory), ignored);
    const std::filesystem::path target =
        pathFromUtf8(directory) / pathFromUtf8(definition.at("id").get<std::string>() + ".vlnode");
    replaceWithText(target, text);
    invalidateNodeLibrary();
    return utf8FromPath(target);
}

std::string loadNodeFile(const std::string& path, const std::string& folder) {
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const std::exception& error) {
        throw GraphError(error.what());
    }
    try {
        // Checked here only to put the file name before the message; writeNodeFile checks again,
        // and its own errors pass without that prefix.
        parseNodeFile(text);
    } catch (const GraphError& error) {
        throw GraphError(utf8FromPath(pathFromUtf8(path).filename()) + ": " + error.what());
    }
    return writeNodeFile(text, folder);
}

} // namespace velloran
