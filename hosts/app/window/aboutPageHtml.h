#pragma once

#include <QString>

namespace velloran::app {

struct HelpAddresses;

// The help panel's "about" page: the version ("(development build)" when empty), what Velloran
// is, the support and source paragraphs only where their address is set, and the credits with a
// link to the notices file, or where it should be when it does not exist. Links in "@link@".
QString aboutPageHtml(const QString& version, const HelpAddresses& addresses,
                      const QString& noticesFile);

} // namespace velloran::app
