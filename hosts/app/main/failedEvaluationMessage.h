#pragma once

class QString;

namespace velloran::app {

struct RunOptions;

// The message that ends a run before its outputs because the groom's evaluation failed with
// `failure`: "Cannot write <outputs>: <failure>", the outputs being the card bake's folder, the
// exports and the pictures in that order, joined by ", "; "Cannot finish the run: <failure>"
// for a run that asks for none of them (a benchmark).
QString failedEvaluationMessage(const RunOptions& options, const QString& failure);

} // namespace velloran::app
