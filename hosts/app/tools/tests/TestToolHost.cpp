/*
 * Passes each command of the tool windows on to the function a test has set for it, checking first
 * that one is set, since calling an empty std::function throws.
 */
#include "TestToolHost.h"

#include "app/document/GroomDocument.h"
#include "app/lending/SessionLender.h"

#include <QObject>

#include <utility>

namespace velloran::app::toolstest {

TestToolHost::TestToolHost()
    : context_(std::make_unique<QObject>()),
      lender_(std::make_unique<SessionLender>(context_.get())) {
    ask.pathToOpen = [](const QString&, const QString&) { return QString(); };
    ask.pathToSave = [](const QString&, const QString&, const QString&) { return QString(); };
}

// Defaulted here and not in the header, where QObject is only declared: a unique_ptr needs the
// complete type to delete it.
TestToolHost::~TestToolHost() = default;

void TestToolHost::show(std::unique_ptr<GroomDocument> groom) {
    lender_->replaceDocument(std::move(groom));
}

bool TestToolHost::transferGroom(const QString& meshPath, const TransferOptions& options,
                                 bool projectMaps) {
    return transfer && transfer(meshPath, options, projectMaps);
}

bool TestToolHost::cancelBusy() { return cancel && cancel(); }

void TestToolHost::save() {
    if (saving)
        saving();
}

bool TestToolHost::readMarkers(const QString& path, std::vector<MarkerPair>& pairs) {
    return markers && markers(path, pairs);
}

} // namespace velloran::app::toolstest
