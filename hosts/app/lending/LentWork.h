#pragma once

namespace velloran::app {

// Marks the code that does a long command's work on its thread while the command holds the
// session: the document lets that code change the groom, and nothing else. Scopes nest; an event
// turn taken inside the work (an inline command on the window's thread) pauses the mark, since
// what the events run is not the command's.
class LentWork {
public:
    LentWork();
    ~LentWork();
    LentWork(const LentWork&) = delete;
    LentWork& operator=(const LentWork&) = delete;

    // Whether the calling thread is doing lent work now.
    static bool active();

    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        bool previous_;
    };

private:
    bool previous_;
};

} // namespace velloran::app
