/*
 * Makes the missing folders before the save and confirms them with keep() after it succeeds, so a
 * refused save leaves with them unconfirmed.
 */
#include "app/main/saveMakingFolders.h"

#include "app/document/OutputFolders.h"
#include "app/main/RunOutput.h"
#include "app/main/RunWindow.h"

#include <QString>

#include <exception>
#include <optional>

namespace velloran::app {

bool saveMakingFolders(RunWindow& window, const QString& path, const RunOutput& output) {
    // Optional, so the folders outlive the try block, whose catch covers making them and not the
    // save.
    std::optional<OutputFolders> folders;
    try {
        folders.emplace(path.toStdString());
    } catch (const std::exception& error) {
        output.message(
            QStringLiteral("Cannot save %1: %2").arg(path, QString::fromUtf8(error.what())));
        return false;
    }
    if (!window.saveTo(path))
        return false;
    folders->keep();
    return true;
}

} // namespace velloran::app
