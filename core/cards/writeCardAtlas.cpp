/*
 * Saves a bake as a set of files that replaces the previous one in two stages. First every map,
 * the atlas JSON and the optional preview are written under temporary names; a failure there
 * deletes the temporaries and leaves the old files alone. Then the old Atlas.json is removed and
 * the temporaries are moved to their targets in list order. The lists of targets and temporaries
 * run in parallel, and their order carries meaning: maps, preview, Atlas.json.
 */
#include "cards/writeCardAtlas.h"

#include "cards/CardAtlas.h"
#include "cards/buildCardAtlas.h"
#include "cards/cardGroupsByNode.h"
#include "cards/cardsFolder.h"
#include "cards/cardsPreview.h"
#include "images/compressedPng.h"
#include "images/detail/filePath.h"
#include "images/writeTga.h"
#include "strands/CardMesh.h"
#include "strands/CardRecords.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"
#include "strands/replaceFile.h"
#include "strands/utf8Path.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace velloran {

namespace {

std::string staged(const std::string& path) {
    return utf8FromPath(temporarySiblingPath(detail::filePath(path)));
}

// The error_code overload passes over a missing file or a refused removal, so a cleanup inside a
// catch block doesn't replace the error being rethrown.
void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(detail::filePath(path), ignored);
}

// The index is a position in the list from cardMapFilePaths, so the cases must keep that list's
// order.
void writeMap(const CardBake& bake, std::size_t map, const std::string& path) {
    const CardMapBytes& b = bake.mapBytes;
    const auto n = static_cast<int32_t>(b.size);
    switch (map) {
    case 0:
        writeTga(path, n, n, 1, b.depth);
        return;
    case 1:
        writeTga(path, n, n, 1, b.coverage);
        return;
    case 2:
        writeTga(path, n, n, 3, b.tangent);
        return;
    case 3:
        writeTga(path, n, n, 4, b.attribute);
        return;
    case 4:
        // Alpha is added only when there are three colour bytes for each coverage byte, for
        // example 12 and 4 for a 2 x 2 atlas. Other sizes go to the plain writer.
        if (b.color.size() == 3 * b.coverage.size())
            writeTgaWithAlpha(path, n, n, b.color, b.coverage);
        else
            writeTga(path, n, n, 3, b.color);
        return;
    default:
        writeTga(path, n, n, 1, b.ao);
    }
}

void writeAtlasJson(const std::string& path, const std::string& text, const std::string& prefix) {
    std::ofstream out(detail::filePath(path), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, so a disk that fills up at the end is seen by the
    // check below. The message names the final file, not the temporary being written.
    out.close();
    if (!out)
        throw std::runtime_error("can't write " + atlasPath(prefix));
}

} // namespace

std::string writeCardAtlas(const CardBake& bake, const std::string& prefix, bool writePreview) {
    // The manifest does not escape its values: such a prefix would point elsewhere.
    if (prefix.find_first_of(";=") != std::string::npos)
        throw std::runtime_error("the cards prefix '" + prefix + "' holds ';' or '='");
    // Stands in for a bake without cards, which gives an atlas of an empty mesh.
    const CardMesh noCards;
    const CardMesh& cards = bake.cards != nullptr ? *bake.cards : noCards;
    const StrandSet* strands = bake.strands.get();
    // Built before the disk is touched, so an error here leaves nothing to clean up.
    const std::string json = buildCardAtlas(cards, strands).toJson();

    // A failure to create the folder is not reported here; it shows when the first file in it
    // can't be written.
    std::error_code ignored;
    std::filesystem::create_directories(detail::filePath(prefix).parent_path(), ignored);

    const std::vector<std::string> maps = cardMapFilePaths(prefix);
    std::vector<std::string> targets = maps;
    if (writePreview)
        targets.push_back(prefix + "Preview.png");
    // Last, because the moves follow this order. With six maps and a preview the maps are 0 to 5,
    // the preview is maps.size() = 6 and Atlas.json is 7, which is why back() finds it with or
    // without a preview.
    targets.push_back(atlasPath(prefix));
    std::vector<std::string> temporaries;
    for (const std::string& target : targets)
        temporaries.push_back(staged(target));
    try {
        parallelFor(
            0, maps.size(), [&](std::size_t i) { writeMap(bake, i, temporaries[i]); }, 1);
        writeAtlasJson(temporaries.back(), json, prefix);
        if (writePreview) {
            const CardMapBytes& b = bake.mapBytes;
            const auto n = static_cast<int32_t>(b.size);
            // Straight from the bake's bytes, whose sizes the map writers have checked: no RGBA
            // copies of the three maps.
            writeCompressedPng(temporaries[maps.size()], n, n, 4,
                               detail::composePreviewPixels(b.color.data(), 3, b.coverage.data(), 1,
                                                            b.ao.data(), 1, b.coverage.size()));
        }
    } catch (...) {
        // Covers temporaries that were never created as well; removing those does nothing.
        for (const std::string& temporary : temporaries)
            removeQuietly(temporary);
        throw;
    }

    // From here an interruption leaves no Atlas.json, which reads as no bake.
    removeQuietly(atlasPath(prefix));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        try {
            replaceFile(detail::filePath(temporaries[i]), detail::filePath(targets[i]));
        } catch (...) {
            // Drops the staged files whose turn had not come. Files moved before the failure stay
            // in place.
            for (std::size_t j = i + 1; j < targets.size(); ++j)
                removeQuietly(temporaries[j]);
            throw;
        }
    }
    return cardStrandHashesText(cardGroupsByNode(cards, strands));
}

} // namespace velloran
