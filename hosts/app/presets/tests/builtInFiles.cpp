/*
 * Gives the preset and node tests their files and grooms. It lists and locates built-in folders,
 * opens the bundled sample or builds a rescaled groom from its scalp, and reduces an evaluation to
 * a strand count and message text that a test can compare.
 */
#include "builtInFiles.h"

#include "app/document/builtInFolder.h"
#include "mesh/ScalpMesh.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationResult.h"
#include "session/GroomScene.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <filesystem>

namespace velloran::app::presetstest {

std::vector<std::string> filesEndingIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code passed, a folder that can't be opened yields an end iterator instead of
    // throwing, so the list stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            paths.push_back(entry.path().generic_string());
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string programsBuiltInFolder(const std::string& name) {
    return builtInFolderOf(VELLORAN_PROGRAM_DIR, VELLORAN_SOURCE_DIR, name);
}

std::unique_ptr<GroomDocument> openSample() { return GroomDocument::open(VELLORAN_SAMPLE_GROOM); }

std::unique_ptr<GroomDocument> scaledSample(float factor) {
    const std::unique_ptr<GroomDocument> sample = openSample();
    const ScalpMesh& scalp = *sample->scene->file().scalp;
    // This is a copy, so the sample's own scalp keeps its points while the scaled mesh is built
    // from it.
    std::vector<Vec3f> points = scalp.points();
    for (Vec3f& point : points)
        point = point * factor;
    return GroomDocument::fromMesh(std::make_shared<ScalpMesh>(scalp.withPoints(points)),
                                   "scaled sample");
}

Evaluated evaluateFully(GroomDocument& document) {
    const EvaluationResult& result = document.evaluate(EvaluationRequest());
    Evaluated evaluated;
    // The result may carry no strands at all, which counts as 0.
    evaluated.strands = result.strands ? result.strands->strandCount() : 0;
    for (const auto& [node, message] : document.messages())
        evaluated.messages += node + ": " + message + "\n";
    return evaluated;
}

} // namespace velloran::app::presetstest
