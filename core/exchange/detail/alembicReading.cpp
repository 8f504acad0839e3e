/*
 * Words a failed archive read as one AlembicError, adding the path prefix only when the message
 * does not start with it, so nested calls do not repeat it.
 */
#include "exchange/detail/alembicReading.h"

#include <string_view>

namespace velloran::detail {

AlembicError alembicReadError(const std::string& path, const std::exception& failure) {
    const std::string prefix = "cannot read '" + path + "': ";
    const std::string_view message = failure.what();
    if (message.starts_with(prefix))
        return AlembicError(std::string(message));
    return AlembicError(prefix + std::string(message));
}

} // namespace velloran::detail
