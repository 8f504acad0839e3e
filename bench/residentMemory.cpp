#include "residentMemory.h"

#include <fstream>
#include <string>

namespace velloran::bench {

void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == key) {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    return 0.0;
}

} // namespace velloran::bench
