#pragma once

#include "graph/MapCatalogEntry.h"

#include <map>
#include <memory>
#include <string>

namespace velloran {

struct GraphInputs;
class ScalpMesh;
struct GuideSet;
class GuideHierarchy;
class PartLines;
class FlowField;
struct ScalpHistory;

// The groom's data published as named graph inputs, each with the change stamp its readers'
// cache keys fold in. An absent or empty value publishes nothing and leaves an input of that
// name that is already there as it was.

// "parts", "flow", "scalp", "scalp:" + each piece in name order, "guides", "hierarchy".
void setGroomInputs(GraphInputs& inputs, const std::shared_ptr<const ScalpMesh>& scalp,
                    const std::shared_ptr<const GuideSet>& guides,
                    const std::shared_ptr<const GuideHierarchy>& hierarchy,
                    const std::shared_ptr<const PartLines>& parts,
                    const std::shared_ptr<const FlowField>& flow);

// "control:" + name: a constant field of each control's value.
void setNamedInputs(GraphInputs& inputs, const std::map<std::string, float>& controls);

// "maps": a copy of the catalogue, when it has an entry.
void setScalpMapInputs(GraphInputs& inputs,
                       const std::map<std::string, MapCatalogEntry>& catalogue);

// "mesh:" + name for each mesh that is set.
void setMeshInputs(GraphInputs& inputs,
                   const std::map<std::string, std::shared_ptr<const ScalpMesh>>& meshes);

// "scalpHistory", when there is a history.
void setScalpHistoryInput(GraphInputs& inputs, const std::shared_ptr<const ScalpHistory>& history);

} // namespace velloran
