#include "app/strokes/DocumentStrokeHost.h"

#include "app/document/GroomDocument.h"
#include "session/GroomScene.h"

#include <optional>
#include <utility>

namespace velloran::app {

DocumentStrokeHost::DocumentStrokeHost(GroomDocument& d)
    : SessionStrokeHost(d.session()), document(d) {}

DocumentStrokeHost::~DocumentStrokeHost() = default;

std::vector<uint64_t> DocumentStrokeHost::selectedGuides() const { return document.selectedGuides; }

std::set<std::string> DocumentStrokeHost::hiddenGroups() const { return document.hiddenGroupNames; }

std::shared_ptr<TexturePaint> DocumentStrokeHost::texturePaint(const std::string& map,
                                                               int32_t channels, int32_t size) {
    return document.paintTexture(map, channels, size);
}

void DocumentStrokeHost::endPaint() { document.texturePaints.clear(); }

void DocumentStrokeHost::commit(StrokeEdit&& edit) {
    // A shot that made its corrective layer names it for this host's following shots. The
    // session's shot layer is the Sculpt node strokes record into: it stays.
    const StrokeSectionEdit& layer = edit.section(StrokeSection::shotLayer);
    std::optional<std::string> namedLayer;
    if (layer.changed)
        namedLayer = layer.after;
    StrokeEdit taken = std::move(edit);
    edit = StrokeEdit();
    const std::string message = document.commitStroke(std::move(taken));
    if (namedLayer)
        shotLayerName = std::move(*namedLayer);
    if (!message.empty())
        report(message);
}

} // namespace velloran::app
