#pragma once

#include <cstdint>
#include <memory>

namespace velloran {

struct Binding;

// A binding remembered by the guide-root key it was made for.
struct BindingEntry {
    uint64_t key = 0;
    std::shared_ptr<const Binding> binding;
};

} // namespace velloran
