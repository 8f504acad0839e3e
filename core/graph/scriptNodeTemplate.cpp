/*
 * Builds the starting JSON of a script node and returns it as indented text. ordered_json keeps
 * insertion order, so the order of the assignments is the order of the members in the file.
 */
#include "graph/scriptNodeTemplate.h"

#include "graph/nodeIdFrom.h"
#include "graph/parseNodeFile.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

// The script depends on the members set below: $amount is the param declared there, and P may be
// assigned because it is listed in writes. As t is squared, the default amount of 0.5 moves a
// strand's middle by 0.125 and its tip by 0.5.
constexpr const char* kTemplateScript =
    "# Runs for every point of every strand, root to tip.\n"
    "# P is the point, t goes 0 (root) to 1 (tip), N is the scalp's normal at the root,\n"
    "# $amount is the node's param. Only what \"writes\" lists may be assigned.\n"
    "per point {\n"
    "    P += N * $amount * t * t;\n"
    "}\n";

} // namespace

std::string scriptNodeTemplate(const std::string& label, const std::string& author) {
    using Json = nlohmann::ordered_json;
    std::string name = std::string(trimBlanks(label));
    // Filled in before the id is made, so the id is derived from the fallback name as well.
    if (name.empty())
        name = "My Script";
    const std::string by = std::string(trimBlanks(author));
    Json file;
    file["vlnode"] = kNodeFileFormat;
    file["id"] = nodeIdFrom(name, by);
    file["version"] = 1;
    file["label"] = name;
    file["category"] = "shape";
    file["description"] = "Pushes each strand out from the scalp, more toward the tip.";
    if (!by.empty())
        file["author"] = by;
    file["size"] = 20.0;
    file["inputs"] = Json::array({Json{{"name", "strands"}, {"type", "Strands"}}});
    file["output"] = Json{{"name", "out"}, {"type", "Strands"}};
    Json amount;
    amount["name"] = "amount";
    amount["type"] = "length";
    amount["label"] = "Amount";
    amount["default"] = 0.5;
    amount["min"] = 0;
    amount["softMax"] = 3;
    amount["mappable"] = true;
    amount["description"] = "How far the tips move out";
    file["params"] = Json::array({amount});
    file["writes"] = Json::array({"P"});
    file["script"] = kTemplateScript;
    return file.dump(2);
}

} // namespace velloran
