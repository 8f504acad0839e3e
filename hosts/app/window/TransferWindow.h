#pragma once

#include <QWidget>

namespace velloran::app {

class MainWindow;

// The window that moves the open groom onto another scalp. So far only the shell the main
// window opens and refreshes.
class TransferWindow : public QWidget {
    Q_OBJECT

public:
    TransferWindow(QWidget* parent, MainWindow* host);

    // Shows the main window's current groom.
    void refresh();

private:
    MainWindow* host_;
};

} // namespace velloran::app
