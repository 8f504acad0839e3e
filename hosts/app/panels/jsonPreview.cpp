#include "app/panels/jsonPreview.h"

#include <nlohmann/json.hpp>

namespace velloran::app {

QString jsonPreview(const nlohmann::json& value) {
    // Invalid UTF-8 in a stored string is shown replaced rather than thrown.
    const QString text = QString::fromStdString(
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (text.size() > 60)
        return text.left(57) + QStringLiteral("...");
    return text;
}

} // namespace velloran::app
