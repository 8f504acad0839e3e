#include "app/document/GroomDocument.h"

#include "app/document/OutputFolders.h"
#include "app/document/detail/graphJsonEdit.h"
#include "app/document/detail/jsonMembers.h"
#include "app/document/forwardSlashes.h"
#include "app/document/reportProgress.h"
#include "cards/CardMeshRecords.h"
#include "cards/bakeCards.h"
#include "cards/cardsFolder.h"
#include "cards/cardsPresets.h"
#include "cards/cardsPreview.h"
#include "cards/cardsTarget.h"
#include "cards/writeCardAtlas.h"
#include "cards/writeMapImage.h"
#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"
#include "exchange/gltf/cardsGltfScene.h"
#include "exchange/gltf/scalpCapGltfScene.h"
#include "exchange/gltf/writeGltf.h"
#include "exchange/metersPerUnit.h"
#include "graph/GraphJson.h"
#include "graph/ParamValueJson.h"
#include "mesh/ScalpMesh.h"
#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/CardMesh.h"
#include "strands/HairLook.h"
#include "strands/StrandSet.h"
#include "strands/utf8Path.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace velloran::app {
namespace {

// The number of the last bake this process made: each manifest differs from the one before,
// so the session takes a bake to the same files in again.
int32_t lastCardBakeNumber = 0;

// The raster's band b of B as (b, 2B): the bake is the first half of the command.
CardBakeProgress bandReports(const ExportProgress& progress) {
    if (!progress)
        return {};
    return [&progress](std::size_t done, std::size_t bands) { return progress(done, 2 * bands); };
}

// The width in an 18-byte TGA header (bytes 12 and 13, little-endian); 0 for a shorter or
// unreadable file.
int tgaHeaderWidth(const std::string& path) {
    std::array<char, 18> header{};
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    if (in.gcount() != static_cast<std::streamsize>(header.size()))
        return 0;
    return static_cast<unsigned char>(header[12]) | static_cast<unsigned char>(header[13]) << 8;
}

// Runs a step that writes files: whatever it throws leaves as std::runtime_error of its text.
template <typename Write>
auto writingCardFiles(const Write& write) {
    try {
        return write();
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }
}

// The glTF container the path's suffix names, in any case: one binary .glb, or a .gltf text
// with its .bin and images beside it.
bool binaryGltfPath(const std::string& path) {
    std::string suffix = utf8FromPath(pathFromUtf8(path).extension());
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (suffix == ".glb" || suffix == ".gltf")
        return suffix == ".glb";
    throw std::runtime_error("cannot export cards to '" + path +
                             "': the file name must end in .glb (binary) or .gltf (text)");
}

} // namespace

std::string GroomDocument::addCardsNode(std::string* name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const std::string output = detail::textMember(graphJson, "output");
    std::string upstream;
    std::string upstreamPort;
    for (const NodeConnection& connection : connections())
        if (connection.to == output && connection.input == "strands") {
            upstream = connection.from;
            upstreamPort = connection.output;
        }
    float x = 0.0f;
    float y = 0.0f;
    nodePosition(output, &x, &y);
    std::string created;
    const TrimHold folding(*this);
    if (std::string message = addNode("Cards", x - 220.0f, y, &created); !message.empty())
        return message;
    if (name)
        *name = created;
    if (upstream.empty() || output.empty())
        return "";
    if (std::string message = edit("add " + created, detail::graphJsonEdit([&](GraphJson& graph) {
                                       graph.connectInput(upstream, created, "strands",
                                                          upstreamPort);
                                       graph.connectInput(created, output, "strands");
                                   }));
        !message.empty())
        return message;
    // The wiring joins the node's own step, so that one undo takes both back.
    if (undoSteps_.size() >= 2) {
        UndoStep wiring = std::move(undoSteps_.back());
        undoSteps_.pop_back();
        undoSteps_.back().graphAfter = std::move(wiring.graphAfter);
        undoPosition_ = undoSteps_.size();
    }
    return "";
}

std::string GroomDocument::applyCardPreset(const std::string& nodeName, const std::string& lod) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(nodeName))
        return "no node '" + nodeName + "'";
    std::vector<std::pair<std::string, ParamValue>> params;
    try {
        params = cardsPresetParams(lod, cardsTarget(graphJson.dump(), nodeName));
    } catch (const std::exception& error) {
        return error.what();
    }
    return edit(lod + " cards on " + nodeName, [&](nlohmann::json& graph) {
        for (nlohmann::json& entry : graph["nodes"]) {
            if (!detail::textMemberIs(entry, "name", nodeName))
                continue;
            nlohmann::json& values = entry["params"];
            if (!values.is_object())
                values = nlohmann::json::object();
            for (const auto& [param, value] : params)
                values[param] = writeParamValue(value);
        }
    });
}

std::vector<std::string> GroomDocument::cardsNodes() const {
    std::vector<std::string> names;
    for (const NodeSummary& summary : nodes())
        if (summary.type == "Cards")
            names.push_back(summary.name);
    return names;
}

CardBake GroomDocument::evaluateCards(const CardBakeFunction& bake) {
    if (cardsNodes().empty())
        throw std::runtime_error("no cards: add a Cards node to the graph");
    try {
        EvaluationRequest request;
        request.time = currentTime;
        request.wantCards = true;
        const EvaluationResult& result = scene->evaluate(request);
        for (const SessionMessage& message : result.messages)
            if (message.error)
                throw std::runtime_error(message.text);
        std::shared_ptr<const StrandSet> strands = result.cardStrands;
        std::shared_ptr<const ScalpMesh> scalp =
            result.scalp ? result.scalp : scene->scalpAt(currentTime);
        return bake(std::move(strands), std::move(scalp));
    } catch (const std::runtime_error&) {
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }
}

CardBake GroomDocument::bakeCardsInMemory(int resolution, float occlusion,
                                          const ExportProgress& progress) {
    return evaluateCards(
        [&](std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp) {
            return velloran::bakeCards(std::move(strands), std::move(scalp), resolution, occlusion,
                                       bandReports(progress));
        });
}

CardBakeResult GroomDocument::bakeCards(const std::string& folder, const std::string& name,
                                        int resolution, float occlusion,
                                        const ExportProgress& progress) {
    if (std::string refused = refusedEdit(); !refused.empty())
        throw std::runtime_error(refused);
    const CardBake bake = bakeCardsInMemory(resolution, occlusion, progress);
    if (bake.stopped || !reportProgress(progress, 1, 2)) {
        CardBakeResult stopped;
        stopped.stopped = true;
        return stopped;
    }
    const std::string prefix = cardsPath(folder, name);
    CardBakeResult record = writingCardFiles([&] {
        return cardBakeFiles(prefix, writeCardAtlas(bake, prefix, true),
                             static_cast<int>(bake.mapBytes.size));
    });
    record.cards = bake.cards->cards.size();
    record.triangles = bake.cards->quads.size() / 2;
    record.textures = textureCount(*bake.cards);
    session().setCardMapsText(cardsManifest(prefix, record.strands, ++lastCardBakeNumber));
    cardBake_ = record;
    reportProgress(progress, 2, 2);
    return record;
}

CardBakeResult GroomDocument::cardBakeFiles(const std::string& prefix, const std::string& strands,
                                            int size) {
    CardBakeResult record;
    record.prefix = prefix;
    record.files = cardMapPaths(prefix);
    record.preview = prefix + "Preview.png";
    record.files.push_back(record.preview);
    record.atlas = atlasPath(prefix);
    record.strands = strands;
    record.size = size;
    return record;
}

const CardBakeResult* GroomDocument::cardBake() const { return cardBake_ ? &*cardBake_ : nullptr; }

void GroomDocument::loadCardBake() {
    const CardBakeRef& recorded = scene->file().cardBake;
    std::string prefix;
    std::string strands;
    if (!recorded.prefix.empty()) {
        prefix = forwardSlashes(recorded.prefix);
        strands = recorded.strands;
    } else if (!filePath.empty()) {
        prefix = cardsFolderFor(filePath);
    } else {
        return;
    }
    if (!cardMapsExist(prefix))
        return;
    std::error_code unreadable;
    if (!std::filesystem::exists(pathFromUtf8(prefix + "Preview.png"), unreadable)) {
        try {
            writeCardsPreview(prefix);
        } catch (const std::exception& error) {
            std::fprintf(stderr,
                         "Velloran: the card bake %s has no preview and none could be made: %s\n",
                         prefix.c_str(), error.what());
            return;
        }
    }
    CardBakeResult record =
        cardBakeFiles(prefix, strands, tgaHeaderWidth(cardMapFileName(prefix, "Depth")));
    session().setCardMapsText(cardsManifest(prefix, strands, 0));
    cardBake_ = std::move(record);
}

bool GroomDocument::cardBakeStale() const { return cardBake_ && session().stats().cardsStale; }

std::string GroomDocument::defaultCardsFolder() const {
    if (filePath.empty())
        return forwardSlashes(
            utf8FromPath(std::filesystem::temp_directory_path() / "velloran_cards"));
    const std::string prefix = cardsFolderFor(filePath);
    return prefix.substr(0, prefix.rfind('/'));
}

ExportResult GroomDocument::exportCardMaps(const std::string& path, const ExportOptions& options,
                                           const ExportProgress& progress) {
    ExportResult result;
    const CardBake bake = evaluateCards(
        [&](std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp) {
            return bakeCardsForExport(std::move(strands), std::move(scalp), options.maps,
                                      options.occlusion, bandReports(progress));
        });
    if (bake.stopped || !reportProgress(progress, 1, 2)) {
        result.stopped = true;
        return result;
    }
    result.files = writingCardFiles([&] {
        const std::filesystem::path target = pathFromUtf8(path);
        std::string name = utf8FromPath(target.stem());
        if (name.empty())
            name = exportBaseName(path);
        OutputFolders folders(path);
        std::vector<std::string> files =
            writeMapImage(*bake.maps, options.mapPreset, options.maps,
                          forwardSlashes(utf8FromPath(target.parent_path())), name);
        folders.keep();
        return files;
    });
    result.frames = 1;
    result.count = bake.cards->cards.size();
    reportProgress(progress, 2, 2);
    return result;
}

ExportResult GroomDocument::exportCards(const std::string& path, const ExportOptions& options,
                                        const ExportProgress& progress) {
    ExportResult result;
    const bool binary = binaryGltfPath(path);
    const CardBake bake = bakeCardsInMemory(options.cardsResolution, options.occlusion, progress);
    if (bake.stopped || !reportProgress(progress, 1, 2)) {
        result.stopped = true;
        return result;
    }
    result.files = writingCardFiles([&] {
        const std::string base = exportBaseName(path);
        GltfScene gltf;
        gltf.rootName = base;
        gltf.generator = "Velloran";
        const HairLook look = session().hairLook();
        GltfSceneOptions cards;
        cards.name = base + "_cards";
        cards.scale = static_cast<float>(metersPerUnit(scene->file().units));
        cards.roughness = look.roughness;
        cards.specular = look.specular;
        cardsGltfScene(gltf, *bake.cards, bake.mapBytes, cards);
        if (bake.scalp && !bake.scalp->triangles().empty()) {
            GltfSceneOptions cap = cards;
            cap.name = base + "_scalpCap";
            scalpCapGltfScene(gltf, *bake.strands, *bake.scalp, 0, options.cardsResolution, cap);
        }
        OutputFolders folders(path);
        std::vector<std::string> files = writeGltf(path, gltf, binary);
        folders.keep();
        return files;
    });
    result.frames = 1;
    result.count = bake.cards->cards.size();
    reportProgress(progress, 2, 2);
    return result;
}

} // namespace velloran::app
