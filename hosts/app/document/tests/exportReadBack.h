#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the export tests read back from the files written.
namespace velloran::app::documenttest {

// One curves object of an Alembic file as the tests read it back.
struct CurvesObject {
    std::string name; // the full name: "/hair/hairShape"
    std::vector<double> times;
    // Curves in the last sample.
    uint64_t curves = 0;
};

// Every curves object of the file, depth first. Throws the reader's AlembicError.
std::vector<CurvesObject> curvesObjects(const std::string& path);

// The layer's time codes, from the samples of the strands' points.
std::vector<double> usdTimeCodes(const std::string& layer);

// The file's bytes; empty when it cannot be read.
std::string fileText(const std::string& path);

} // namespace velloran::app::documenttest
