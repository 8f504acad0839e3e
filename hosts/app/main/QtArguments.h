#pragma once

#include <QStringList>

#include <vector>

namespace velloran::app {

// The program's arguments as the application object gets them. Qt takes the options it knows
// from the vector it is given, and its X11 platform also takes "--display NAME", which is the
// program's own option: every such pair is kept from Qt, so that the run still reads it.
class QtArguments {
public:
    QtArguments(int argc, char** argv);

    // What the application object is constructed from; Qt removes its options from them in
    // place. Valid while this object lives.
    int& count() { return count_; }
    char** vector() { return vector_.data(); }

    // The program's arguments in their order, less those Qt took, through the local 8-bit
    // encoding: what the run reads.
    QStringList remaining() const;

private:
    std::vector<char*> original_;
    std::vector<char*> kept_;
    // Null-terminated, as a C argument vector.
    std::vector<char*> vector_;
    int count_ = 0;
};

} // namespace velloran::app
