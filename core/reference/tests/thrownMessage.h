#pragma once

#include <string>

namespace velloran::testkit {

// The message of the Exception that f throws, or a marker text when it throws none; other
// exceptions pass through and fail the test.
template <class Exception, class F>
std::string thrownMessage(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

} // namespace velloran::testkit
