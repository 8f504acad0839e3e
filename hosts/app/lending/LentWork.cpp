#include "app/lending/LentWork.h"

#include <utility>

namespace velloran::app {
namespace {

// Per thread: the worker of a lent command and the window's thread are told apart without
// either reading the other's state.
thread_local bool lentWorkActive = false;

} // namespace

LentWork::LentWork() : previous_(std::exchange(lentWorkActive, true)) {}

LentWork::~LentWork() { lentWorkActive = previous_; }

bool LentWork::active() { return lentWorkActive; }

LentWork::Pause::Pause() : previous_(std::exchange(lentWorkActive, false)) {}

LentWork::Pause::~Pause() { lentWorkActive = previous_; }

} // namespace velloran::app
