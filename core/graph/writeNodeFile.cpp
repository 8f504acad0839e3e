#include "graph/writeNodeFile.h"

#include "graph/GraphError.h"
#include "graph/NodeLibraryCache.h"
#include "graph/nodeFolders.h"
#include "graph/parseNodeFile.h"
#include "strands/readTextFile.h"
#include "strands/replaceFile.h"
#include "strands/utf8Path.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace velloran {

namespace {

// Writes the bytes to a sibling temporary, then moves it onto the target, so that a failure
// part way never costs the previous file.
void replaceWithText(const std::filesystem::path& target, const std::string& text) {
    const std::filesystem::path temporary = temporarySiblingPath(target);
    const auto fail = [&] {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw GraphError("cannot write " + utf8FromPath(target));
    };
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream)
            fail();
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (text.empty() || text.back() != '\n')
            stream.put('\n');
        stream.flush();
        stream.close();
        if (stream.fail())
            fail();
    }
    try {
        replaceFile(temporary, target);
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
        parseNodeFile(text);
    } catch (const GraphError& error) {
        throw GraphError(utf8FromPath(pathFromUtf8(path).filename()) + ": " + error.what());
    }
    return writeNodeFile(text, folder);
}

} // namespace velloran
