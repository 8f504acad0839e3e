/*
 * Builds strand sets with predictable values and finds objects, child names and parameters in
 * written archives, so that tests can compare against numbers worked out by hand.
 */
#include "curvesTestFiles.h"

#include <sstream>

namespace velloran::curvestest {

StrandSet strandsOf(const std::vector<uint64_t>& counts, float z) {
    StrandSet strands;
    for (uint64_t s = 0; s < counts.size(); ++s) {
        std::vector<Vec3f> points;
        std::vector<float> widths;
        for (uint64_t i = 0; i < counts[s]; ++i) {
            points.push_back({static_cast<float>(s), static_cast<float>(i), z});
            // Counting from 1 keeps the first width above zero: three points get 0.1, 0.2 and 0.3.
            widths.push_back(0.1f * static_cast<float>(i + 1));
        }
        strands.addStrand(100 + s, points, widths, StrandRoot{});
    }
    return strands;
}

abc::Object objectAt(const abc::Archive& archive, const std::string& path) {
    abc::Object object = archive.top();
    std::istringstream parts(path);
    std::string part;
    // Empty parts are skipped, so "/a//b" equals "a/b" and "" yields the top object. After a
    // missing child the loop reads the rest of the path but descends no further, because findChild
    // is called on valid objects only.
    while (std::getline(parts, part, '/'))
        if (!part.empty() && object.valid())
            object = object.findChild(part);
    return object;
}

std::vector<std::string> childNames(const abc::Object& object) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        names.push_back(object.child(i).name());
    return names;
}

abc::GeomParam paramOf(const abc::GeomReader& geom, const std::string& name) {
    return abc::GeomParam(geom.arbGeomParams(), name);
}

std::string metaOf(const abc::GeomParam& param, const std::string& key) {
    return std::string(param.header().metadata.get(key));
}

} // namespace velloran::curvestest
