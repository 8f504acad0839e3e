// Compiled only so that the shared precompiled headers have an owner target to be built with.
