#pragma once

#include <QString>

#include <optional>

namespace velloran::app {

// A --benchmark-drag entry "node.param=from,to[,steps]".
struct BenchmarkDrag {
    QString node;
    QString param;
    double from = 0.0;
    double to = 0.0;
    int steps = 7;
};

// The drag of an entry, steps at least 1 (7 when not given); none when the node or the
// parameter is empty or fewer than two values follow the "=".
std::optional<BenchmarkDrag> readBenchmarkDrag(const QString& entry);

} // namespace velloran::app
