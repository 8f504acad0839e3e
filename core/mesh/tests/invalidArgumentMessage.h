#pragma once

#include <stdexcept>
#include <string>

namespace velloran::testkit {

// The message of the std::invalid_argument that f throws, or a marker text when it throws
// none; other exceptions pass through and fail the test.
template <class F>
std::string invalidArgumentMessage(F&& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "<no std::invalid_argument>";
}

} // namespace velloran::testkit
