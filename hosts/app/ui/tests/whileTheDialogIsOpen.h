#pragma once

#include <functional>

class QDialog;

namespace velloran::app::uitest {

// Runs `inside` once the application's modal dialog is up, then rejects it.
void whileTheDialogIsOpen(const std::function<void(QDialog&)>& inside);

} // namespace velloran::app::uitest
