#pragma once

#include <QWidget>

namespace velloran::app {

class MainWindow;

// The window that makes guides from reference photos. So far only the shell the main window
// opens and refreshes.
class ReferenceWindow : public QWidget {
    Q_OBJECT

public:
    ReferenceWindow(QWidget* parent, MainWindow* host);

    // Takes the main window's current scalp.
    void refreshMesh();

signals:
    // The photos changed the groom's guides.
    void guidesChanged();

private:
    MainWindow* host_;
};

} // namespace velloran::app
