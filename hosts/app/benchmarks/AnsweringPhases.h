#pragma once

#include <cstdint>

namespace velloran::app {

// How long the answering benchmark spends in each of its phases, in ms.
struct AnsweringPhases {
    int64_t firstSampleWaitMs = 60000;
    int64_t refiningMs = 8000;
    int64_t dragMs = 4000;
    int64_t dragStepMs = 150;
    int64_t orbitMs = 3000;
    int64_t convergingWaitMs = 180000;
    int64_t idleMs = 10000;
};

} // namespace velloran::app
