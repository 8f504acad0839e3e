#pragma once

#include <QString>

#include <cstdint>

namespace velloran::app {

// The bounds Edit › Undo History offers, in megabytes.
inline constexpr int undoMemoryChoices[] = {64, 256, 1024, 4096};

// The undo history's bound the user chose, in bytes: the document's default without a stored
// choice or with one that is not a positive number of megabytes.
uint64_t storedUndoMemoryLimit();
// Stores the bound for this and later sittings.
void storeUndoMemoryLimit(int megabytes);
// "64 MB", "1 GB".
QString undoMemoryText(int megabytes);

} // namespace velloran::app
