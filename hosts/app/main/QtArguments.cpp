#include "app/main/QtArguments.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace velloran::app {

QtArguments::QtArguments(int argc, char** argv) : original_(argv, argv + argc) {
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && i + 1 < argc && std::strcmp(argv[i], "--display") == 0) {
            kept_.push_back(argv[i]);
            kept_.push_back(argv[++i]);
            continue;
        }
        vector_.push_back(argv[i]);
    }
    count_ = int(vector_.size());
    vector_.push_back(nullptr);
}

QStringList QtArguments::remaining() const {
    const auto left = vector_.begin();
    const auto leftEnd = left + count_;
    QStringList arguments;
    // Qt keeps the order of what it leaves, and the same text may be given twice: an argument
    // is matched by its address, not its text.
    for (char* argument : original_)
        if (std::find(left, leftEnd, argument) != leftEnd ||
            std::find(kept_.begin(), kept_.end(), argument) != kept_.end())
            arguments += QString::fromLocal8Bit(argument);
    return arguments;
}

} // namespace velloran::app
