/*
 * Reads exported files back into plain values that tests can compare. Alembic files go through the
 * project's own reader, while a USD layer is scanned as text and so depends on how its lines are
 * laid out.
 */
#include "exportReadBack.h"

#include "exchange/alembic/Archive.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/SampleSelector.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace velloran::app::documenttest {
namespace {

// A parent is recorded before its children, and the walk also goes on below a curves object.
void collectCurves(const abc::Object& object, std::vector<CurvesObject>& found) {
    if (abc::CurvesReader::matches(object.metadata())) {
        const abc::CurvesReader reader(object);
        CurvesObject curves{object.fullName(), {}, 0};
        const std::size_t samples = reader.vertexCounts().sampleCount();
        for (std::size_t k = 0; k < samples; ++k)
            curves.times.push_back(reader.vertexCounts().timeSampling().sampleTime(k));
        // Without samples the count stays 0; samples - 1 would wrap around to a huge index.
        if (samples > 0)
            curves.curves =
                reader.read(abc::SampleSelector::atIndex(samples - 1)).vertexCounts.size();
        found.push_back(std::move(curves));
    }
    for (std::size_t k = 0; k < object.childCount(); ++k)
        collectCurves(object.child(k), found);
}

} // namespace

std::vector<CurvesObject> curvesObjects(const std::string& path) {
    std::vector<CurvesObject> found;
    collectCurves(abc::Archive(path).top(), found);
    return found;
}

std::vector<double> usdTimeCodes(const std::string& layer) {
    std::vector<double> codes;
    // The line break belongs to the searched text, so reading starts right at the first sample's
    // line.
    const std::string opening = "point3f[] points.timeSamples = {\n";
    std::size_t at = layer.find(opening);
    if (at == std::string::npos)
        return codes;
    at += opening.size();
    for (std::size_t end = layer.find('\n', at); end != std::string::npos;
         at = end + 1, end = layer.find('\n', at)) {
        const std::string line = layer.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(' ');
        // A blank line or the closing brace ends the samples.
        if (first == std::string::npos || line[first] == '}')
            break;
        // Parsing stops at the first character that is not part of the number: a line starting "
        // 24: [" gives 24.
        double code = 0.0;
        std::from_chars(line.data() + first, line.data() + line.size(), code);
        codes.push_back(code);
    }
    return codes;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace velloran::app::documenttest
