#pragma once

#include <QSize>

#include <cstdint>

namespace velloran::app {

// A lines frame drawn over several steps: its level-of-detail strand segments numbered in draw
// order (the opaque pass's, then the translucent pass's), each step drawing the next run of
// them and the frame's other items where they fall among them.
struct LinesSlices {
    bool open = false;       // later steps of the frame are due
    bool restarted = false;  // the open frame began over another's open steps
    uint64_t next = 0;       // the first segment the next step draws
    uint64_t total = 0;      // the frame's segments
    uint64_t perStep = 0;    // segments a step draws
    uint64_t lastStep = 0;   // segments the last step drew
    uint64_t stepsDrawn = 0; // later steps drawn, over the renderer's life
    QSize size;              // of the frame
    // What a segment costs; on llvmpipe (7 threads) a still lines frame of the sample takes
    // 37 ms for 82k segments. Its thin segments are mostly translucent, drawn once: with the
    // earlier 3e-4 the first step after a drag at 100k strands held the window 77 ms.
    double msPerSegment = 4.5e-4;

    // The last step took `ms`, to the device's end of it: the cost moves by it, and the steps
    // still due are sized by it to about stepMs.
    void noteStep(double ms, double stepMs);
};

// The segments a step of about stepMs draws (at least one); 0 with slicing off or no cost known.
uint64_t linesStepSegments(double msPerSegment, double stepMs);

// The segments a frame of `total` draws in each step; 0 where it is drawn whole: slicing off,
// or the frame within one and a half steps.
uint64_t linesFrameStepSegments(uint64_t total, double msPerSegment, double stepMs);

// The cost of a segment after a step of `segments` took `ms`: steps too small to time leave
// it, others move it halfway there.
double nextMsPerSegment(double msPerSegment, uint64_t segments, double ms);

// Where the step that begins at segment `from` ends, in a frame of `total` segments whose
// opaque pass ends at `opaqueEnd`. While the translucent pass's pipeline has never drawn, its
// first draw compiles it (30-55 ms on llvmpipe): the step before it ends with the opaque pass,
// and the step that compiles it draws few segments, too few to time.
uint64_t linesStepEnd(uint64_t from, uint64_t perStep, uint64_t total, uint64_t opaqueEnd,
                      bool translucentFresh);

} // namespace velloran::app
