/*
 * Merges the card strands of the last evaluation into one mesh, gives it a fresh layout and then
 * applies the stored atlas when one is named and can be parsed. The atlas is kept with the path
 * and stamp it was read for, so frames that name the same texture do not parse it again.
 */
#include "session/GroomSession.h"

#include "cards/CardMeshRecords.h"
#include "cards/applyCardAtlas.h"
#include "cards/cardGroupsByNode.h"
#include "cards/layout.h"
#include "graph/PathResolver.h"
#include "images/textureHash.h"
#include "strands/StrandSet.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velloran {

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the file");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read the file");
    return text;
}

} // namespace

void GroomSession::buildCardMesh(std::vector<SessionMessage>& messages) {
    EvaluationResult& result = lastResult_;
    result.cardMesh = nullptr;
    result.cardGroups.clear();
    const std::shared_ptr<const StrandSet>& strands = result.cardStrands;
    if (!strands || strands->cards.empty())
        return;
    auto mesh = std::make_shared<CardMesh>(mergeCardMeshes(strands->cards));
    layout(*mesh, mesh->spacing);
    // Comes before the test below, since it may fill or empty storedAtlas_.
    refreshStoredCardAtlas(messages);
    if (!storedAtlas_.cards.empty())
        applyCardAtlas(*mesh, storedAtlas_, strands.get());
    result.cardGroups = cardGroupsByNode(*mesh, strands.get(), preparedCardHashes_);
    result.cardMesh = std::move(mesh);
}

bool GroomSession::refreshStoredCardAtlas(std::vector<SessionMessage>& messages) {
    std::string path;
    uint64_t stamp = 0;
    const auto named = cardMaps_.find("Atlas");
    if (named != cardMaps_.end() && !named->second.empty()) {
        const ScopedPathResolver scope(pathResolver());
        path = resolvePath(named->second);
        // An unset or unresolved map leaves an empty path and stamp 0, which clears an atlas kept
        // before.
        stamp = path.empty() ? 0 : textureHash(path);
    }
    if (path == storedAtlasPath_ && stamp == storedAtlasStamp_)
        return false;
    // Path and stamp are kept before the parse is tried, so a broken atlas is reported once and
    // not read again until one of them changes.
    storedAtlasPath_ = path;
    storedAtlasStamp_ = stamp;
    storedAtlas_ = {};
    if (!path.empty() && stamp != 0) {
        try {
            storedAtlas_ = parseCardAtlas(fileText(path));
        } catch (const std::exception& error) {
            messages.push_back(
                {path + ": " + error.what() + " (the cards use a fresh layout)", true});
        }
    }
    return true;
}

} // namespace velloran
