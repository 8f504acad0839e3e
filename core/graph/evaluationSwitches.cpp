/*
 * Holds three independent flags behind plain setters and getters. Each is an atomic of its own, so
 * a single read or write is whole, but changing two of them is not one step.
 */
#include "graph/evaluationSwitches.h"

#include <atomic>

namespace velloran {

namespace {

std::atomic<bool> incremental{true};
std::atomic<bool> compareChanges{true};
std::atomic<bool> verify{false};

} // namespace

void setIncrementalEnabled(bool on) { incremental.exchange(on); }

bool incrementalEnabled() { return incremental.load(); }

void setCompareChangesEnabled(bool on) { compareChanges.exchange(on); }

bool compareChangesEnabled() { return compareChanges.load(); }

void setVerifyIncremental(bool on) { verify.exchange(on); }

bool verifyIncrementalEnabled() { return verify.load(); }

} // namespace velloran
