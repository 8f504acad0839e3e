#pragma once

namespace velloran::gpu::test {

// Whether a test case's parameter is unmapped or mapped per strand or per point.
enum class Mapped { none, perStrand, perPoint };

} // namespace velloran::gpu::test
