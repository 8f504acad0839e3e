#pragma once

#include "brush/SessionStrokeHost.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran::app {

class GroomDocument;

// The stroke host of the open document: the session's sections and previews as the base reads
// them, with the document's selection, hidden groups, texture paints and undo steps. The
// document must outlive the host. User-interface thread only.
class DocumentStrokeHost : public SessionStrokeHost {
public:
    explicit DocumentStrokeHost(GroomDocument& document);
    ~DocumentStrokeHost() override;

    // Copies of the document's selected ids (in its order) and hidden group names.
    std::vector<uint64_t> selectedGuides() const override;
    std::set<std::string> hiddenGroups() const override;
    // The document's cached paint of the map; throws what GroomDocument::paintTexture throws.
    std::shared_ptr<TexturePaint> texturePaint(const std::string& map, int32_t channels,
                                               int32_t size) override;
    // Drops every cached paint, so the next stroke starts from the map as stored.
    void endPaint() override;
    // One undo step of the document; a message it answers is reported. The edit is taken over
    // and destroyed also when the document throws, which passes on.
    void commit(StrokeEdit&& edit) override;

    GroomDocument& document;
};

} // namespace velloran::app
