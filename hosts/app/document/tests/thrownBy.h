#pragma once

#include <stdexcept>
#include <string>

namespace velloran::app::documenttest {

// The message of the std::runtime_error `run` throws; empty when it returns.
template <typename Run>
std::string thrownBy(const Run& run) {
    try {
        run();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

} // namespace velloran::app::documenttest
