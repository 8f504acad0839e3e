#pragma once

#include "exchange/alembic/Box3d.h"
#include "exchange/alembic/GeomReader.h"
#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/Object.h"
#include "exchange/alembic/Property.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran::abc {

// Reads a polygon mesh object: besides what every geometry has, ".faceIndices" and
// ".faceCounts".
class MeshReader : public GeomReader {
public:
    struct Sample {
        std::vector<Vec3f> positions;
        std::vector<int32_t> faceIndices;
        std::vector<int32_t> faceCounts;
        Box3d selfBounds;
    };

    // Strict matching of an object header as a polygon mesh.
    static bool matches(const MetaData& objectHeader);

    // Throws AlembicError "cannot read '<path>': ..." when the object does not match strictly or
    // lacks a mandatory property (".selfBnds", "P", ".faceIndices", ".faceCounts") of the right
    // type.
    explicit MeshReader(const Object& object);

    // Every property of the sample, each picked by the selector in its own sampling and sample
    // count (an index past a property's samples reads its last one); throws AlembicError for a
    // property without samples or a damaged block.
    Sample read(const SampleSelector& selector) const;
    // The same into the caller's sample, reusing its storage.
    void read(const SampleSelector& selector, Sample& out) const;

    const ArrayProperty& faceIndices() const { return faceIndices_; }
    const ArrayProperty& faceCounts() const { return faceCounts_; }

private:
    ArrayProperty faceIndices_;
    ArrayProperty faceCounts_;
};

} // namespace velloran::abc
