#include "StandInOperators.h"

#include <gtest/gtest.h>

namespace {

// Every test of the binary sees one registry: the stand-ins are in place before the first test,
// whatever order or filter the tests run in.
class StandInEnvironment : public ::testing::Environment {
public:
    void SetUp() override { velloran::standin::registerStandInOperators(); }
};

const ::testing::Environment* const standInEnvironment =
    ::testing::AddGlobalTestEnvironment(new StandInEnvironment);

} // namespace
