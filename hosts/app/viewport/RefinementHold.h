#pragma once

#include <QObject>

class QEvent;
class QTimer;

namespace velloran::app {

// Whether the user is giving input that refinement must not stand in front of: from a pointer
// or pen press anywhere in the application until no button is down, and from a key event until
// keys have been quiet for keyQuietMs. It watches the application's events once made.
class RefinementHold : public QObject {
    Q_OBJECT

public:
    static constexpr int keyQuietMs = 150;

    explicit RefinementHold(QObject* parent = nullptr);

    bool held() const { return pointerDown_ || keysRecent_; }

Q_SIGNALS:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(bool& flag, bool value);

    bool pointerDown_ = false;
    bool keysRecent_ = false;
    QTimer* keyQuiet_ = nullptr;
};

} // namespace velloran::app
