#include "windowPresetFixtures.h"

#include "app/document/Presets.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

namespace velloran::app::windowtest {

PresetFolders::PresetFolders()
    : savedPath_(qgetenv("VELLORAN_PRESET_PATH")), savedUser_(qgetenv("VELLORAN_USER_PRESETS")),
      hadPath_(qEnvironmentVariableIsSet("VELLORAN_PRESET_PATH")),
      hadUser_(qEnvironmentVariableIsSet("VELLORAN_USER_PRESETS")) {
    qputenv("VELLORAN_PRESET_PATH", (first.path() + ';' + second.path()).toUtf8());
    qputenv("VELLORAN_USER_PRESETS", user.path().toUtf8());
    // The shipped presets stay out of the menus the tests read.
    QDir(builtIns.path()).mkdir("presets");
    qputenv("VELLORAN_BUILTIN_FOLDERS", builtIns.path().toUtf8());
}

PresetFolders::~PresetFolders() {
    if (hadPath_)
        qputenv("VELLORAN_PRESET_PATH", savedPath_);
    else
        qunsetenv("VELLORAN_PRESET_PATH");
    qunsetenv("VELLORAN_BUILTIN_FOLDERS");
    if (hadUser_)
        qputenv("VELLORAN_USER_PRESETS", savedUser_);
    else
        qunsetenv("VELLORAN_USER_PRESETS");
}

QString PresetFolders::write(const QTemporaryDir& folder, const QString& name,
                             const std::string& text) {
    const QString path = folder.filePath(name + ".json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return {};
    return path;
}

std::string presetText(const GroomDocument& document, const std::string& title,
                       const std::string& category, const std::string& description) {
    nlohmann::json preset = nlohmann::json::parse(copyGraphText(document));
    preset["about"] = {{"title", title}, {"description", description}};
    if (!category.empty())
        preset["about"]["category"] = category;
    return preset.dump();
}

} // namespace velloran::app::windowtest
