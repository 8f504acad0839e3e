/*
 * Registers groom data in a GraphInputs under fixed names or prefixed ones, each value paired with
 * a stamp derived from its content. Readers rely on the stamp to notice a change, so whatever can
 * alter a value has to reach its stamp. The functions are independent of one another and each one
 * only adds or replaces entries.
 */
#include "session/publishGroomInputs.h"

#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogValue.h"
#include "guides/FlowField.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "strands/ScalpHistory.h"
#include "strands/hash.h"

#include <bit>

namespace velloran {

namespace {

// The piece's first triangle in the joined scalp, so two equal pieces at different places of
// the scalp stamp differently.
int64_t pieceOffset(const ScalpMesh& scalp, const std::string& name) {
    // The offset is looked up by name in the source scalp's piece list. Without a source or a
    // matching name it is 0, the same as for a piece that starts at triangle 0.
    if (const ScalpMesh* source = pieceSource(&scalp))
        for (const ScalpPiece& piece : source->pieces())
            if (piece.name == name)
                return piece.firstTriangle;
    return 0;
}

void setScalpPieces(GraphInputs& inputs, const std::shared_ptr<const ScalpMesh>& scalp) {
    for (const auto& [name, piece] : scalpPieces(scalp)) {
        // A null piece is skipped because its surfaceKey is needed for the stamp below.
        if (!piece)
            continue;
        const uint64_t offset = static_cast<uint64_t>(pieceOffset(*scalp, name));
        inputs.set(scalpPieceKey(name), piece, hashCombine(piece->surfaceKey(), offset));
    }
}

} // namespace

void setGroomInputs(GraphInputs& inputs, const std::shared_ptr<const ScalpMesh>& scalp,
                    const std::shared_ptr<const GuideSet>& guides,
                    const std::shared_ptr<const GuideHierarchy>& hierarchy,
                    const std::shared_ptr<const PartLines>& parts,
                    const std::shared_ptr<const FlowField>& flow) {
    // Each test checks for null before it looks inside, and an empty value is treated like a
    // missing one.
    if (parts && !parts->names.empty())
        inputs.set("parts", parts, parts->contentKey);
    if (flow && !flow->empty())
        inputs.set("flow", flow, flow->key());
    if (scalp) {
        // The whole scalp is stamped with its surface key alone; the pieces add their offset to
        // theirs.
        inputs.set("scalp", scalp, scalp->surfaceKey());
        setScalpPieces(inputs, scalp);
    }
    if (guides && !guides->guides.empty())
        inputs.set("guides", guides, guides->contentHash());
    if (hierarchy && !hierarchy->guides.empty())
        inputs.set("hierarchy", hierarchy, hierarchy->hash());
}

void setNamedInputs(GraphInputs& inputs, const std::map<std::string, float>& controls) {
    // The stamp hashes the bits of the float, so any change of bits counts: 0.0 and -0.0 compare
    // equal but stamp differently. The name is not part of the stamp, so two controls at the same
    // value share one.
    for (const auto& [name, value] : controls)
        inputs.set("control:" + name, constantField(value),
                   hashCombine(0x174a42cc14886cb5ull,
                               static_cast<uint64_t>(std::bit_cast<uint32_t>(value))));
}

void setScalpMapInputs(GraphInputs& inputs,
                       const std::map<std::string, MapCatalogEntry>& catalogue) {
    if (catalogue.empty())
        return;
    // The graph gets its own copy, so later edits to the caller's map do not reach it until this
    // is called again.
    inputs.set("maps", std::make_shared<const MapCatalogValue>(MapCatalogValue{catalogue}),
               mapCatalogHash(catalogue));
}

void setMeshInputs(GraphInputs& inputs,
                   const std::map<std::string, std::shared_ptr<const ScalpMesh>>& meshes) {
    // Meshes are stamped with contentKey, unlike the scalp, which uses surfaceKey.
    for (const auto& [name, mesh] : meshes)
        if (mesh)
            inputs.set("mesh:" + name, mesh, mesh->contentKey());
}

void setScalpHistoryInput(GraphInputs& inputs, const std::shared_ptr<const ScalpHistory>& history) {
    if (history)
        inputs.set("scalpHistory", history, history->hash);
}

} // namespace velloran
