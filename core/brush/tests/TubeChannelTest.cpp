/*
 * Checks that tube channel names survive a round trip and that other names are refused with a
 * message quoting them.
 */
#include "brush/TubeChannel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(TubeChannel, NamesParseBothWaysAndOthersFail) {
    for (const TubeChannel channel :
         {TubeChannel::width, TubeChannel::flatness, TubeChannel::twist})
        EXPECT_EQ(parseTubeChannel(tubeChannelName(channel)), channel) << tubeChannelName(channel);
    // An undeclared value falls back to "width", so a name alone does not prove that the channel
    // was valid.
    EXPECT_STREQ(tubeChannelName(static_cast<TubeChannel>(7)), "width");
    for (const char* name : {"Width", "", "density"}) {
        try {
            parseTubeChannel(name);
            // Records the failure without leaving the test, so the remaining names are still
            // tried.
            ADD_FAILURE() << name;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("the Shape brush paints width, flatness or twist, not '") + name +
                          "'");
        }
    }
}

} // namespace
} // namespace velloran
