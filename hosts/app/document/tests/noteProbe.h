#pragma once

namespace velloran::app::documenttest {

// Registers (once) the node type "NoteProbe": no inputs, empty strands out, its "note" text as
// the status note it leaves after running, and the mappable "amount" that reads whatever
// attribute a map reference names.
void registerNoteProbe();

} // namespace velloran::app::documenttest
