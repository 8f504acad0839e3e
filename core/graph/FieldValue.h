#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>

namespace velloran {

class StrandSet;
class ScalarField;

// A number (or a colour) that varies over the groom: asked for at a root, for a strand or at
// one point of a strand. Immutable, shared as std::shared_ptr<const FieldValue>; queries may
// run from many threads at once. `strand` is a strand index, `point` an index within it.
class FieldValue {
public:
    virtual ~FieldValue() = default;

    virtual float atRoot(const StrandRoot& root) const = 0;
    virtual float atStrand(const StrandSet& strands, uint64_t strand) const = 0;
    // Base: atStrand.
    virtual float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const;
    // Whether the value varies along a strand. Base: false.
    virtual bool perPoint() const;
    // An upper bound of every value.
    virtual float maxValue() const = 0;
    // Throws GraphError when the strands lack what the value reads. Base: nothing.
    virtual void validate(const StrandSet& strands) const;
    // Whether the value depends on the strands' shapes, not only their roots. Base: true.
    virtual bool readsStrands() const;
    // Whether a strand's value depends on that strand alone. Base: false.
    virtual bool isStrandLocal() const;
    // The resolved parameter behind the value, or null (base).
    virtual const ScalarField* scalarField() const;
    virtual bool isColor() const;
    // Base: the grey of atStrand (atPoint).
    virtual Vec3f colorAtStrand(const StrandSet& strands, uint64_t strand) const;
    virtual Vec3f colorAtPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const;
};

// One number everywhere.
class ConstantFieldValue final : public FieldValue {
public:
    explicit ConstantFieldValue(float value) : value_(value) {}

    float atRoot(const StrandRoot&) const override { return value_; }
    float atStrand(const StrandSet&, uint64_t) const override { return value_; }
    float maxValue() const override { return value_; }
    bool readsStrands() const override { return false; }
    bool isStrandLocal() const override { return true; }

private:
    float value_;
};

// A new ConstantFieldValue of the value, made with one allocation.
std::shared_ptr<const FieldValue> constantField(float value);

} // namespace velloran
