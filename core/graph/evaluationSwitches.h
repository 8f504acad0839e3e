#pragma once

namespace velloran {

// Process-wide switches of graph evaluation, atomic and read at each node evaluation, so a
// change from any thread takes effect at the next node.

// Incremental evaluation from the inputs' changes; on at start.
void setIncrementalEnabled(bool on);
bool incrementalEnabled();

// Computing a node's changes by comparing its new result with the previous one; on at start.
void setCompareChangesEnabled(bool on);
bool compareChangesEnabled();

// Checking every incremental run against a full run; off at start. Slow: for diagnosis.
void setVerifyIncremental(bool on);
bool verifyIncrementalEnabled();

} // namespace velloran
