#pragma once

namespace velloran::app {

// The width the parameter panel wraps its header texts at: the panel's width less its 12 px
// of margins while that lies between 212 and 432, else 300 (the width it asks for).
int messageWrapWidth(int panelWidth);

} // namespace velloran::app
