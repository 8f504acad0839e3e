#pragma once

#include "exchange/alembic/Archive.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/GeomParam.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/SampleSelector.h"
#include "strands/StrandSet.h"

#include <cstdint>
#include <string>
#include <vector>

// What the curves writers' tests share: hand-made strand sets and the written objects read back
// through the layer.
namespace velloran::curvestest {

// The frame length the writers are given: 1/24 s.
inline constexpr double frameSeconds = 1.0 / 24.0;

// Strands of these point counts; strand s, point i at (s, i, z), width 0.1 (i + 1), id 100 + s.
StrandSet strandsOf(const std::vector<uint64_t>& counts, float z = 0.0f);

// The object at a '/'-separated path below the archive's top; invalid when missing.
abc::Object objectAt(const abc::Archive& archive, const std::string& path);

// The names of an object's children in order.
std::vector<std::string> childNames(const abc::Object& object);

// The arbitrary geometry parameter of a curves or mesh object.
abc::GeomParam paramOf(const abc::GeomReader& geom, const std::string& name);

// A parameter's values at sample index m.
template <class T>
std::vector<T> valuesAt(const abc::GeomParam& param, int64_t m = 0) {
    return param.readExpanded<T>(abc::SampleSelector::atIndex(m));
}

// A metadata value of the parameter's header.
std::string metaOf(const abc::GeomParam& param, const std::string& key);

} // namespace velloran::curvestest
