/*
 * Reads theme files and merges each one over its ancestors. loadThemeJson reads the child first,
 * because the child names its parent, then loads the parent's merged chain and lays the child on
 * top, so the nearer file wins.
 */
#include "app/ui/themeFiles.h"

#include "app/ui/themeChoice.h"
#include "app/ui/themeFolder.h"

#include <QFile>

namespace velloran::app::theme {
namespace {

// Files deeper than this are used without a parent: a chain holds at most six.
constexpr int deepestDepthWithParent = 4;

// Only a string counts as "extends"; a null or a number there gives the default parent.
QString parentThemeName(const QString& name, const nlohmann::json& theme) {
    const auto extends = theme.find("extends");
    if (extends != theme.end() && extends->is_string())
        return QString::fromStdString(extends->get<std::string>());
    return name == defaultThemeName ? QString() : defaultThemeName.toString();
}

} // namespace

nlohmann::json readThemeFile(const QString& name) {
    QFile file(themeFolder() + u'/' + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::json::object();
    const QByteArray bytes = file.readAll();
    // The false turns exceptions off: bad JSON gives a discarded value, which is not an object and
    // so ends as an empty one.
    nlohmann::json parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

nlohmann::json loadThemeJson(const QString& name, int depth) {
    nlohmann::json theme = readThemeFile(name);
    const QString parent = parentThemeName(name, theme);
    // The limit also ends cycles: two themes that extend each other are read in turn at depths 0
    // to 5, and then the recursion stops.
    if (parent.isEmpty() || depth > deepestDepthWithParent)
        return theme;
    nlohmann::json base = loadThemeJson(parent, depth + 1);
    mergeJson(base, theme);
    return base;
}

void mergeJson(nlohmann::json& base, const nlohmann::json& over) {
    if (!base.is_object() || !over.is_object()) {
        base = over;
        return;
    }
    // {"ui": {"a": 1, "b": 2}} under {"ui": {"b": 3}} becomes {"ui": {"a": 1, "b": 3}}.
    for (const auto& [key, value] : over.items()) {
        const auto existing = base.find(key);
        if (existing != base.end())
            mergeJson(*existing, value);
        else
            base.emplace(key, value);
    }
}

} // namespace velloran::app::theme
