#pragma once

#include "app/document/GroomDocument.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/ui/tests/qtPrinters.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Geometry in failure messages.
void PrintTo(const QPointF& point, std::ostream* out);
void PrintTo(const QSizeF& size, std::ostream* out);
void PrintTo(const QRectF& rect, std::ostream* out);

namespace velloran::app::graphtest {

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

// The user's node folder (VELLORAN_USER_NODES) in a fresh temporary folder, with no other
// search path or profile; the library listing is read again after the object goes.
class UserNodeFolder {
public:
    UserNodeFolder();
    ~UserNodeFolder();
    // Writes a node file into the folder; the next listing reads it.
    void write(const std::string& name, const std::string& text) const;

private:
    QTemporaryDir folder_;
    ScopedVariable userNodes_;
    ScopedVariable nodePath_;
    ScopedVariable profile_;
    ScopedVariable home_;
};

// A new groom on a unit square scalp, with the default graph.
std::unique_ptr<GroomDocument> squareDocument();

// The fixture groom's graph: Scalp "scalp" (a Mesh output), Guides "guides", Scatter "scatter"
// and Interpolate "interpolate" (Strands), FieldNoise "field" (a Field output), Length "length"
// (Curves), the Output "output" fed by length, the Compound "group" carrying a node-library
// header (label "Soft Group"), the Script "script" from the library's template, and the
// backdrop "Roots". No node has a stored position.
std::string fixtureGraphText();
// A shared Compound node file (a Noise in a group) of that id, label and version.
std::string compoundNodeFileText(const std::string& id, const std::string& label, int version = 1);
// The square groom with the fixture graph.
std::unique_ptr<GroomDocument> fixtureDocument();
// The square groom with the sample's graph (no node has a stored position).
std::unique_ptr<GroomDocument> sampleDocument();

// The fixture groom in an 800 x 600 view that has not been shown.
class FixtureViewTest : public ::testing::Test {
protected:
    FixtureViewTest();

    UserNodeFolder nodes;
    std::unique_ptr<GroomDocument> document = fixtureDocument();
    NodeGraphView view;
};

// A node item at `pos` with ports of those type names (named "in0", "in1", ... and "out0", ...).
NodeItem nodeItem(const std::string& name, const QPointF& pos,
                  const std::vector<std::string>& inputTypes,
                  const std::vector<std::string>& outputTypes);

struct Wire {
    int from;
    int output;
    int to;
    int input;
};

// A state holding the nodes and wires, with its lookups and wire paths made.
GraphViewState stateOf(std::vector<NodeItem> nodes, const std::vector<Wire>& wires = {});

} // namespace velloran::app::graphtest
