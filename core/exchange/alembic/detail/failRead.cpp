/*
 * Turns failed reads into AlembicError: failValueType words a type mismatch and hands it to
 * failRead, whose throw means that neither returns.
 */
#include "exchange/alembic/detail/failRead.h"

#include "exchange/alembic/AlembicError.h"

namespace velloran::abc::detail {

namespace {

// A single component shows the bare pod name, while an extent of 3 adds "[3]".
std::string typeText(Pod pod, std::size_t extent) {
    std::string text(podName(pod));
    if (extent != 1)
        text += "[" + std::to_string(extent) + "]";
    return text;
}

} // namespace

void failRead(const std::string& path, const std::string& reason) {
    throw AlembicError("cannot read '" + path + "': " + reason);
}

void failValueType(const std::string& path, const std::string& name, Pod stored, std::size_t extent,
                   Pod wanted, std::size_t components) {
    failRead(path, "'" + name + "' holds " + typeText(stored, extent) + " values, not " +
                       typeText(wanted, components));
}

} // namespace velloran::abc::detail
