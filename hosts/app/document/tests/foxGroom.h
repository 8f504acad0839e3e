#pragma once

#include "app/document/GroomDocument.h"
#include "documentFixtures.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app::documenttest {

// The n x n grid of vertices over the square of the side in the y = 0 plane, two triangles per
// cell, with UV (x, z) / side at every corner.
std::shared_ptr<ScalpMesh> gridScalp(int n, float side = 1.0f);

// The values of the vertex map "tint" of the fox groom: four per vertex.
std::vector<float> foxTintValues();

// The fox groom, made on the 4 x 4 grid through fromMesh and saved as folder/fox.groom: the
// vertex map "tint" (4 channels), the texture map "density" (a grey 4 x 4 PNG at
// masks/fox/<image>), the guide layer "g" on three primary guides, the Sculpt nodes "sculptA"
// and "sculptB" with edits of 1 and 2 guides, and beside the default graph the Map node "mask"
// naming density, the Interpolate "interpolate" reading density as its "regionMap" (writing the
// channel "region"), the Compound "group" whose inner Map "inner" names density, and the
// RefusalProbe "probe" at level 0.5.
std::unique_ptr<GroomDocument> openFoxGroom(const TemporaryFolder& folder,
                                            const std::string& image = "density.png");

// The files under folder/masks, each as its path below the folder and its size.
std::vector<std::string> masksFiles(const TemporaryFolder& folder);

// Everything a refused command must leave as it was: graph, sections, undo list and `modified`,
// the session's map set, the map rows and the masks folder's files.
struct FoxSnapshot {
    DocumentState state;
    ScalpMaps maps;
    std::vector<MapRow> rows;
    std::vector<std::string> files;
};

FoxSnapshot snapshotOf(GroomDocument& document, const TemporaryFolder& folder);
// Expects the document to be in the snapshot's state, naming each part that differs.
void expectSnapshot(GroomDocument& document, const TemporaryFolder& folder,
                    const FoxSnapshot& expected);

// One command run on a fresh fox groom, unmodified, after `prepare` (when given): its answer
// and, for a success, the label of the one step it records (empty: it records none, and sets
// `modified` only when `modifies`). A refusal must leave every snapshot equal.
struct FoxCase {
    const char* name;
    std::function<std::string(GroomDocument&)> run;
    std::string message;
    std::string label;
    bool modifies = false;
    std::string image = "density.png";
    std::function<void(GroomDocument&, const TemporaryFolder&)> prepare = {};
};

void expectFoxCases(const std::vector<FoxCase>& cases);

} // namespace velloran::app::documenttest
