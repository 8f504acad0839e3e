#pragma once

#include "strands/StrandSet.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

// Reads the curves of an Alembic (Ogawa) file as strands: every curves object of the file, or
// only those below the objects of one name, with the transforms above them applied, positions
// blended linearly between the two samples around a time, stored "strandId" ids (else ids
// hashed from the object's full name and the curve's index), widths given per point, per curve,
// per segment end or once for all points, and vertex-scope float attributes as point channels. Open
// from construction to destruction; reading changes nothing, so one reader may be read from several
// threads. Failures are AlembicError "cannot read '<path>': <reason>", and the reader stays usable
// after a failed read.
class AlembicCurvesReader {
public:
    // Opens the archive; an empty object name reads every curves object. Does not look for
    // curves yet.
    AlembicCurvesReader(const std::string& path, const std::string& objectName);
    ~AlembicCurvesReader();
    AlembicCurvesReader(const AlembicCurvesReader&) = delete;
    AlembicCurvesReader& operator=(const AlembicCurvesReader&) = delete;

    // The strands at the time in seconds: a time within 1e-7 of a sample reads that sample, one
    // before the first or after the last reads that sample, and positions blend only between
    // samples of the same topology. No curves in scope give an empty set. Widths of an object
    // that fit no scope read as width 1, with "widths of <full name> in '<path>' do not match the
    // curves: read with width 1" appended to the warnings when given.
    StrandSet read(double time, std::vector<std::string>* warnings = nullptr) const;

    // The earliest first and latest last sample time over the curves in scope with two or more
    // samples, through the pointers that are not null; false, the outputs untouched, when there
    // are none.
    bool timeRange(double* start, double* end) const;

private:
    struct State;
    std::unique_ptr<const State> state_;
};

// One stored sample of a curves object, untransformed.
struct CurveSample {
    double time = 0.0;
    StrandSet strands;
    // Every UV value of the sample as stored, whatever its count.
    std::vector<std::array<float, 2>> uvs;
};

// Opens the file, reads its curves at the time and closes it again.
StrandSet readCurvesFile(const std::string& path, double time, const std::string& objectName,
                         std::vector<std::string>* warnings = nullptr);

// Every sample of the first curves object named objectName + "Shape" (the first curves object
// at all for an empty name), depth first: stored ids (else the curve's index), widths spread to
// the points as in AlembicCurvesReader::read (their warnings labelled "<full name> sample <m>"),
// and UVs. Throws AlembicError "cannot read '<path>': no curves[ named '<name>']" or the sample
// checks' messages, labelled the same.
std::vector<CurveSample> readCurveSamples(const std::string& path, const std::string& objectName,
                                          std::vector<std::string>* warnings = nullptr);

} // namespace velloran
