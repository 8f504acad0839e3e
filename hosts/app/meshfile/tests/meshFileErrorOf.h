#pragma once

#include "app/meshfile/MeshFileError.h"

#include <functional>
#include <string>

namespace velloran::app {

// The message of the MeshFileError the call throws, or "no error"; any other exception escapes
// and fails the test.
inline std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const MeshFileError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace velloran::app
