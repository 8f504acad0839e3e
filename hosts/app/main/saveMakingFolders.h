#pragma once

class QString;

namespace velloran::app {

class RunOutput;
class RunWindow;

// The --save step: saves the groom through the window at `path`, first making the folders it
// needs that do not exist yet, as the exports do; a save that fails removes those again. False
// when the save failed (the window said why) or a folder could not be made, which prints
// "Cannot save <path>: cannot create the folder '<folder>': <reason>" and saves nothing.
bool saveMakingFolders(RunWindow& window, const QString& path, const RunOutput& output);

} // namespace velloran::app
