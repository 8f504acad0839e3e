#pragma once

namespace velloran::app::documenttest {

// The error message of an ExportProbe whose "outcome" is "fail".
inline constexpr const char* exportProbeFailure = "the export probe failed";

// Registers (once) the node type "ExportProbe": its input "strands" passed on, every point
// moved by "drift" x the time in seconds along x (its key then reading the time); "groups"
// gives the strands the "groupId" 1 and 2 in turn; "outcome" "none" gives no strand set and
// "fail" throws `exportProbeFailure`. Call it before making a document whose graph holds one.
void registerExportProbe();

} // namespace velloran::app::documenttest
