#pragma once

#include "exchange/detail/UsdSampleSpool.h"
#include "exchange/formatSampleBlock.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velloran::detail {

// Writes one frame's sample line into each spool in turn: every call takes the next spool, so
// a frame must make one call per spool, in the order the spools were created.
class UsdFrameSamples {
public:
    // pieces is the caller's reusable block text.
    UsdFrameSamples(std::vector<std::unique_ptr<UsdSampleSpool>>& spools, double time,
                    bool firstFrame, std::vector<std::string>& pieces);

    // A large array: count values, value i appended by formatValue(text, i), formatted in
    // parallel blocks; formatValue may only read shared data. Throws UsdError when the
    // spool's file fails.
    template <class Format>
    void writeArraySample(std::size_t count, const Format& formatValue) {
        UsdSampleSpool& spool = nextSpool();
        spool.append(head_, firstFrame_);
        for (std::size_t begin = 0; begin < count; begin += sampleBlockValues) {
            formatSampleBlock(begin, std::min(count, begin + sampleBlockValues), formatValue,
                              pieces_);
            for (std::string& piece : pieces_)
                spool.appendPiece(piece, firstFrame_);
        }
        finish(spool);
    }

    // A short array: formatValues(text) appends all values, ", " between them, on this thread.
    template <class Format>
    void writeListSample(const Format& formatValues) {
        std::string line = head_;
        formatValues(line);
        UsdSampleSpool& spool = nextSpool();
        spool.append(line, firstFrame_);
        finish(spool);
    }

private:
    UsdSampleSpool& nextSpool();
    void finish(UsdSampleSpool& spool);

    std::vector<std::unique_ptr<UsdSampleSpool>>& spools_;
    std::size_t cursor_ = 0;
    std::string head_; // eight blanks, the time and ": ["
    bool firstFrame_;
    std::vector<std::string>& pieces_;
};

} // namespace velloran::detail
