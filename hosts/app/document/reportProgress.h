#pragma once

#include "app/document/ExportResult.h"

#include <cstddef>

namespace velloran::app {

// True for an empty callback, else the callback's answer: every export reports through it.
bool reportProgress(const ExportProgress& progress, std::size_t done, std::size_t total);

} // namespace velloran::app
