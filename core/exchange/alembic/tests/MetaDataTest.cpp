/*
 * Checks MetaData as text and as a key-value store: parsing drops incomplete pairs, serializing
 * sorts by key, and set() replaces, removes or throws.
 */
#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/AlembicError.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

struct ParseCase {
    const char* text;
    const char* serialized;
};

// In the fourth case the empty segment, "b=" without a value, "c" without a separator and "=2"
// without a key all vanish. For a repeated key the first value wins when parsing, whereas set()
// keeps the last.
const ParseCase parseCases[] = {
    {"", ""},
    {"schema=AbcGeom_Xform_v3", "schema=AbcGeom_Xform_v3"},
    {"podName=float32_t;arrayExtent=1;geoScope=vtx",
     "arrayExtent=1;geoScope=vtx;podName=float32_t"},
    {"a=1;;b=;c;=2;d=4", "a=1;d=4"},
    {"a=1;a=2", "a=1"},
    {"k=v=w", "k=v=w"},
};

TEST(MetaDataTest, ParsedPairsSerializeSortedWithoutEmptyOnes) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.text);
        const MetaData m = MetaData::parse(c.text);
        EXPECT_EQ(m.serialize(), c.serialized);
        // Serialized text must be a fixed point: parsing it again changes nothing.
        EXPECT_EQ(MetaData::parse(m.serialize()).serialize(), m.serialize());
    }
    const MetaData m = MetaData::parse("interpretation=point;geoScope=vtx");
    EXPECT_EQ(m.get("geoScope"), "vtx");
    EXPECT_EQ(m.get("interpretation"), "point");
    EXPECT_EQ(m.get("podName"), "");
}

TEST(MetaDataTest, SetReplacesRemovesAndRefusesSeparators) {
    MetaData m;
    m.set("b", "2");
    m.set("a", "1");
    m.set("b", "3");
    EXPECT_EQ(m.serialize(), "a=1;b=3");
    m.set("a", "");
    EXPECT_EQ(m.serialize(), "b=3");
    EXPECT_THROW(m.set("x;y", "1"), AlembicError);
    EXPECT_THROW(m.set("x", "1=2"), AlembicError);
    EXPECT_THROW(m.set("", "1"), AlembicError);
    // The refused calls must leave the existing pairs untouched.
    EXPECT_EQ(m.serialize(), "b=3");
}

} // namespace
} // namespace velloran::abc
