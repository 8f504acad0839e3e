#pragma once

#include "app/ui/UpdateInfo.h"

#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

namespace velloran::app {

// False when VELLORAN_NO_UPDATES holds a non-zero integer (decimal, "0x" hexadecimal or
// leading-0 octal); unset, empty, "0" and words leave checks on.
bool updateChecksEnabled();

// Asks the update feed for the latest version. Each check calls its callback exactly once: at
// once when checks are off, else on the GUI thread when the reply has finished; never after the
// checker is destroyed.
class UpdateChecker : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const UpdateInfo&)>;

    explicit UpdateChecker(QObject* parent = nullptr);

    // Several checks may run at once, each with its own callback.
    void check(const QString& currentVersion, Callback callback);

private:
    // Made on the first check that goes to the network.
    QNetworkAccessManager* network_ = nullptr;
};

} // namespace velloran::app
