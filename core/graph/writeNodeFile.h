#pragma once

#include <string>

namespace velloran {

// Checks the node file text and writes it, unchanged but for a final line feed, as
// "<folder>/<id>.vlnode" (the user node folder when `folder` is empty), replacing a file of that
// id in one step; returns the written path. Throws GraphError: parseNodeFile's messages, "no
// folder to save the node in (set VELLORAN_USER_NODES)", "cannot write <path>". A failed write
// leaves the previous file whole, no temporary and the listing as it was.
std::string writeNodeFile(const std::string& text, const std::string& folder);

// Imports the node file at `path` into the folder (as writeNodeFile): its text as read, once
// checked. Throws GraphError "<file name>: <message>" for a file that fails the check, and
// writeNodeFile's errors; "cannot read <path>" when it cannot be opened.
std::string loadNodeFile(const std::string& path, const std::string& folder);

} // namespace velloran
