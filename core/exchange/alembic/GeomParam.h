#pragma once

#include "exchange/alembic/GeometryScope.h"
#include "exchange/alembic/ParamType.h"
#include "exchange/alembic/Property.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velloran::abc {

// The values of a geometry parameter sample and the indices that expand them (for a parameter
// stored without indices, 0 to n - 1).
template <class T>
struct IndexedSample {
    std::vector<T> values;
    std::vector<uint32_t> indices;
};

// A geometry parameter of a schema: an array property, or a compound of that name holding the
// values ".vals" and the indices ".indices". A default parameter is invalid.
class GeomParam {
public:
    GeomParam() = default;
    // The named parameter of the compound; invalid when there is none of either form or the
    // compound itself is invalid.
    GeomParam(const CompoundProperty& parent, std::string_view name);

    // Whether the header matches the type strictly: an array of exactly the type's POD, extent
    // and interpretation, or an indexed compound whose "podName", "podExtent" and
    // "interpretation" metadata say the same.
    static bool matches(const PropertyHeader& header, ParamType type);

    bool valid() const { return values_.valid(); }
    bool isIndexed() const { return indices_.valid(); }
    // The parameter's own header (the compound's when indexed), name and path; throw
    // AlembicError when invalid.
    const PropertyHeader& header() const;
    const std::string& name() const { return header().name; }
    const std::string& fullName() const;
    // From the parameter's "geoScope" metadata (on the compound when indexed).
    GeometryScope scope() const;
    // The values' property: its POD, extent, metadata, time sampling.
    const ArrayProperty& values() const { return values_; }
    // The indices' property; invalid when the parameter is not indexed.
    const ArrayProperty& indices() const { return indices_; }

    // The values' sample count and sampling; constant when values and indices both are.
    std::size_t sampleCount() const { return values_.sampleCount(); }
    const TimeSampling& timeSampling() const { return values_.timeSampling(); }
    bool isConstant() const;

    // The selected sample as stored; an index past the samples of the values or of the indices
    // reads their last one. T must be the values' exact type (POD and components equal to the
    // extent); throws AlembicError otherwise, or when the values have no samples or are damaged.
    template <class T>
    IndexedSample<T> readIndexed(const SampleSelector& selector) const;

    // The selected sample with every index replaced by its value (empty indices: the values).
    // Throws as readIndexed, and AlembicError for an index past the values.
    template <class T>
    std::vector<T> readExpanded(const SampleSelector& selector) const;
    template <class T>
    void readExpanded(const SampleSelector& selector, std::vector<T>& out) const;

private:
    template <class T>
    void checkType() const;

    PropertyHeader header_;
    std::string fullName_;
    ArrayProperty values_;
    ArrayProperty indices_;
};

#define VELLORAN_ABC_EXTERN_PARAM_READS(T)                                                         \
    extern template IndexedSample<T> GeomParam::readIndexed<T>(const SampleSelector&) const;       \
    extern template std::vector<T> GeomParam::readExpanded<T>(const SampleSelector&) const;        \
    extern template void GeomParam::readExpanded<T>(const SampleSelector&, std::vector<T>&) const;
VELLORAN_ABC_VALUE_TYPES(VELLORAN_ABC_EXTERN_PARAM_READS)
#undef VELLORAN_ABC_EXTERN_PARAM_READS

} // namespace velloran::abc
