#pragma once

#include <QString>
#include <QStringList>

namespace velloran::app {

// The web addresses the help menu, the about page and the guide's window open. An empty one
// hides its entry, its paragraph or its link.
struct HelpAddresses {
    QString docs; // the online guide, path "/docs/app", linked above the guide beside the program
    QString donate;
    QString source;
    QString community;
};

// The addresses with each one that is not a real address (isRealAddress) left empty.
HelpAddresses offeredOnly(const HelpAddresses& addresses);

// The addresses the build was configured with, offered only (offeredOnly).
HelpAddresses builtInHelpAddresses();

// True for an https address whose host could be a real site: not a name reserved for examples,
// tests or documentation (".invalid", ".example", ".test", ".localhost", "localhost",
// "example.com", "example.net", "example.org" and the names under them).
bool isRealAddress(const QString& address);

// The source tree's documentation folder, on the build machine.
QString sourceTreeDocsFolder();

// Where the help menu, the about page and Help > Docs send a user: the web addresses, and the
// local documentation folders tried in order.
struct HelpSources {
    HelpAddresses addresses;
    QStringList docsFolders;
};

// The built-in addresses, and the folder "docs" beside the program then the source tree's.
HelpSources builtInHelpSources();

// "https://host/path" gives "host/path": the address as a link's or a note's text.
QString withoutScheme(const QString& address);

} // namespace velloran::app
