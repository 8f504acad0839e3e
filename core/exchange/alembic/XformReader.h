#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/Property.h"
#include "exchange/alembic/SampleSelector.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/XformSample.h"

#include <cstddef>

namespace velloran::abc {

// Reads the transform samples of an xform object: operation stacks (".ops", ".vals") and the
// inherits flag (".inherits"). An xform without samples reads as the identity that inherits.
class XformReader {
public:
    // Strict matching of an object header as an xform.
    static bool matches(const MetaData& objectHeader);

    // Throws AlembicError "cannot read '<path>': ..." when the object does not match strictly,
    // lacks its ".xform" compound or holds properties of the wrong types.
    explicit XformReader(const Object& object);

    const Object& object() const { return object_; }
    // The most samples of ".inherits" and ".vals"; 0 without samples.
    std::size_t sampleCount() const;
    // The sampling of ".vals", else of ".inherits", else the default.
    const TimeSampling& timeSampling() const;
    // Whether ".inherits" and ".vals" both store one sample for all (true without samples).
    bool isConstant() const;

    // The selected sample, each property read at the selected index or its last sample when it
    // has fewer; throws AlembicError for an unknown operation or a channel count that disagrees
    // with the operations.
    XformSample sample(const SampleSelector& selector) const;

private:
    Object object_;
    ScalarProperty inherits_;
    ScalarProperty ops_;
    ScalarProperty scalarValues_;
    ArrayProperty arrayValues_;
};

} // namespace velloran::abc
