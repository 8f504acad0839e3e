/*
 * Keeps one process-wide counter that starts at 0 and grows by one per change.
 */
#include "app/ui/detail/themeRevision.h"

namespace velloran::app::theme::detail {
namespace {

constinit std::uint64_t revision = 0;

} // namespace

std::uint64_t themeRevision() { return revision; }
void changeThemeRevision() { ++revision; }

} // namespace velloran::app::theme::detail
