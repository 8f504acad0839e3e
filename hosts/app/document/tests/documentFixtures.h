#pragma once

#include "app/document/GroomDocument.h"
#include "file/GroomFile.h"
#include "guides/SculptEdits.h"

#include <array>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran::app {

// Failures print the four texts.
void PrintTo(const NodeConnection& connection, std::ostream* out);

} // namespace velloran::app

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

// The node folders for one test: the user folder alone, no search path or profile folder; the
// library listing is dropped when the object goes.
class UserNodeFolder {
public:
    UserNodeFolder();
    ~UserNodeFolder();
    UserNodeFolder(const UserNodeFolder&) = delete;
    UserNodeFolder& operator=(const UserNodeFolder&) = delete;

    // Writes the text as the file under the folder ("user/..." for the user's node folder);
    // the next library listing reads it.
    std::string write(const std::string& name, const std::string& text) const;
    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    TemporaryFolder folder_;
    ScopedVariable nodePath_;
    ScopedVariable userNodes_;
    ScopedVariable profile_;
    ScopedVariable home_;
    // The shipped node files stay out of the listing.
    ScopedVariable builtIns_;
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

// The guide-data text of three primary guides (ids 1, 2 and 3) standing on the square scalp,
// each carrying the attributes.
std::string primaryGuidesText(const std::map<std::string, float>& attributes = {});

// The test groom's sculpt-data text.
std::string testSculptText();

// A new groom on the square scalp.
std::unique_ptr<GroomDocument> newSquareGroom();

// The document's graph as the session holds it.
std::string sessionGraph(const GroomDocument& document);

// The test groom with more kinds of node: the Compound "group" holding the Sculpt "sculpt"
// (fed by its input "guides"; its edits kept under "group/sculpt"), the Script "script" made
// from the library's template, the Instance "instance", the probe at behaviour version 1, and
// the backdrop "Hair" at (0, 0, 200, 100); the default graph's "output" stays the output.
std::unique_ptr<GroomDocument> openCommandGroom(const TemporaryFolder& folder);

// The sculpt edits the document's session holds.
SculptData sculptDataOf(const GroomDocument& document);

// The text of a library script node file that pushes nothing.
std::string libraryScriptFile(const std::string& id, const std::string& label);

// What a refused command must leave as it was: the graph text, every section as the session
// holds it, the undo list's labels and position, and `modified`.
struct DocumentState {
    std::string graph;
    std::array<std::string, strokeSectionCount> sections;
    std::vector<std::string> undoLabels;
    std::size_t undoPosition = 0;
    bool modified = false;
};

DocumentState stateOf(const GroomDocument& document);
// Expects the document to be in the state, naming each part that differs.
void expectState(const GroomDocument& document, const DocumentState& expected);

} // namespace velloran::app::documenttest
