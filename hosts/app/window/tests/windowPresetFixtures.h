#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace velloran::app {
class GroomDocument;
}

namespace velloran::app::windowtest {

// Scratch preset folders for one test: VELLORAN_PRESET_PATH names `first` then `second`,
// VELLORAN_USER_PRESETS names `user`; both variables are put back at the end.
class PresetFolders {
public:
    PresetFolders();
    ~PresetFolders();
    PresetFolders(const PresetFolders&) = delete;
    PresetFolders& operator=(const PresetFolders&) = delete;

    // Writes <folder>/<name>.json holding the text; its path.
    static QString write(const QTemporaryDir& folder, const QString& name, const std::string& text);

    QTemporaryDir first;
    QTemporaryDir second;
    QTemporaryDir user;
    QTemporaryDir builtIns;

private:
    QByteArray savedPath_;
    QByteArray savedUser_;
    bool hadPath_ = false;
    bool hadUser_ = false;
};

// The document's graph as preset text (copyGraphText) with the "about" title, category (none
// when empty) and description.
std::string presetText(const GroomDocument& document, const std::string& title,
                       const std::string& category = {}, const std::string& description = {});

} // namespace velloran::app::windowtest
