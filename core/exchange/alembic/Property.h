#pragma once

#include "exchange/alembic/PropertyHeader.h"
#include "exchange/alembic/SampleSelector.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/V2f.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::abc {

namespace detail {
struct ArchiveData;
struct PropertyNode;
} // namespace detail

class ArrayProperty;
class ScalarProperty;

// A read-only handle on one property of an open archive; it keeps the archive open. A default
// handle is invalid, and calls other than valid() on it throw AlembicError.
class Property {
public:
    Property() = default;

    bool valid() const { return node_ != nullptr; }
    const PropertyHeader& header() const;
    const std::string& name() const { return header().name; }
    // The path of the property inside the archive ("/hair/hairShape/.geom/P"), built on each
    // call.
    std::string fullName() const;
    // The path of the archive file, for messages.
    const std::string& archivePath() const;

    std::size_t sampleCount() const { return header().sampleCount; }
    bool isConstant() const { return header().isConstant(); }
    // The property's time sampling in its archive.
    const TimeSampling& timeSampling() const;

protected:
    Property(std::shared_ptr<const detail::ArchiveData> archive, const detail::PropertyNode* node)
        : archive_(std::move(archive)), node_(node) {}

    const detail::PropertyNode& node() const;
    // The stored entry of the selected sample (an index past the samples selects the last);
    // throws AlembicError when the property has no samples.
    std::size_t storedEntry(const SampleSelector& selector) const;

    std::shared_ptr<const detail::ArchiveData> archive_;
    const detail::PropertyNode* node_ = nullptr;

    friend class CompoundProperty;
};

// A property that holds other properties, in header order.
class CompoundProperty : public Property {
public:
    CompoundProperty() = default;

    std::size_t propertyCount() const;
    // Throws AlembicError when index is not below propertyCount().
    const PropertyHeader& propertyHeader(std::size_t index) const;
    // The header of the named child, or nullptr.
    const PropertyHeader* findPropertyHeader(std::string_view name) const;

    // The named child as a compound, scalar or array; invalid when absent or of another kind.
    CompoundProperty compound(std::string_view name) const;
    ScalarProperty scalar(std::string_view name) const;
    ArrayProperty array(std::string_view name) const;

private:
    using Property::Property;
    const detail::PropertyNode* findChild(std::string_view name, PropertyKind kind) const;
    friend class Object;
};

// A property with one fixed-size value (extent values of its type) per sample.
class ScalarProperty : public Property {
public:
    ScalarProperty() = default;

    // The selected sample's values: extent values, or extent / 2 or extent / 3 for V2f and
    // Vec3f. T must match the stored type (uint8_t reads bool too); an index past the samples
    // reads the last one. Throws AlembicError on a type mismatch, a property without samples or
    // a damaged block.
    template <class T>
    std::vector<T> read(const SampleSelector& selector) const;

private:
    using Property::Property;
    friend class CompoundProperty;
};

// A property with a variable number of elements per sample.
class ArrayProperty : public Property {
public:
    ArrayProperty() = default;

    // The selected sample's values (element count x extent values of the stored type, grouped
    // into V2f or Vec3f when T is one of those). T must match the stored type; an index past the
    // samples reads the last one. Throws AlembicError on a type mismatch, a property without
    // samples or a damaged block.
    template <class T>
    std::vector<T> read(const SampleSelector& selector) const;
    // The same into the caller's vector, reusing its storage.
    template <class T>
    void read(const SampleSelector& selector, std::vector<T>& out) const;

private:
    using Property::Property;
    friend class CompoundProperty;
};

#define VELLORAN_ABC_VALUE_TYPES(X)                                                                \
    X(uint8_t)                                                                                     \
    X(int8_t) X(int32_t) X(uint32_t) X(uint64_t) X(float) X(double) X(V2f) X(Vec3f) X(std::string)

#define VELLORAN_ABC_EXTERN_READS(T)                                                               \
    extern template std::vector<T> ScalarProperty::read<T>(const SampleSelector&) const;           \
    extern template std::vector<T> ArrayProperty::read<T>(const SampleSelector&) const;            \
    extern template void ArrayProperty::read<T>(const SampleSelector&, std::vector<T>&) const;
VELLORAN_ABC_VALUE_TYPES(VELLORAN_ABC_EXTERN_READS)
#undef VELLORAN_ABC_EXTERN_READS

} // namespace velloran::abc
