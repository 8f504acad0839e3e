#pragma once

#include "app/document/GroomDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace velloran::app::presetstest {

// The paths of the folder's files ending in `extension`, in byte order; none for a missing
// folder.
std::vector<std::string> filesEndingIn(const std::string& folder, const std::string& extension);

// The built-in folder `name` ("presets", "nodes") as the program in the build tree finds it.
std::string programsBuiltInFolder(const std::string& name);

// The bundled sample groom, opened.
std::unique_ptr<GroomDocument> openSample();

// A new groom on the sample's scalp scaled about the origin by `factor`.
std::unique_ptr<GroomDocument> scaledSample(float factor);

// The document evaluated at full density: its strand count, and the first message of each node
// as "node: message" lines (empty when none spoke).
struct Evaluated {
    uint64_t strands = 0;
    std::string messages;
};
Evaluated evaluateFully(GroomDocument& document);

} // namespace velloran::app::presetstest
