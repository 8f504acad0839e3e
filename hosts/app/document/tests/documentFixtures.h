#pragma once

#include "app/document/GroomDocument.h"
#include "file/GroomFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velloran::app::documenttest {

// A fresh folder under the temporary directory, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).generic_string(); }

private:
    std::filesystem::path path_;
};

// An environment variable set (or unset, for null) for the object's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The unit square in the y = 0 plane as two triangles with corner UVs.
std::shared_ptr<ScalpMesh> squareScalp();

// The values of the vertex map "density" of the test groom, one per scalp point.
inline const std::vector<float> densityValues = {0.1f, 0.2f, 0.3f, 0.4f};

// The test groom: the square scalp carrying the vertex map "density" as a colour set, the
// texture map "mask" (a grey PNG with alpha 1 at "masks/mask.png" in the folder), and the
// default graph plus the Clump "clump", the Sculpt "sculpt", whose edits are kept under
// "sculpt" and "sculpt/inner", and the RefusalProbe "probe" at level 0.5.
GroomFile testGroom(const TemporaryFolder& folder);

// The test groom, changed by `change` when given, written as folder/test.groom and opened.
std::unique_ptr<GroomDocument> openTestGroom(const TemporaryFolder& folder,
                                             const std::function<void(GroomFile&)>& change = {});

// The test groom's sculpt-data text.
std::string testSculptText();

// A new groom on the square scalp.
std::unique_ptr<GroomDocument> newSquareGroom();

// The document's graph as the session holds it.
std::string sessionGraph(const GroomDocument& document);

} // namespace velloran::app::documenttest
