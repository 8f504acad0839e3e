/*
 * Finds the two samples around a time through bracketSamples and mixes their matrices by the
 * bracket's alpha, reading the second sample only when it counts.
 */
#include "exchange/xformMatrixAt.h"

#include "exchange/SampleBracket.h"
#include "exchange/alembic/XformReader.h"

namespace velloran {

abc::M44d xformMatrixAt(const abc::XformReader& xform, double time) {
    const SampleBracket bracket = bracketSamples(xform.timeSampling(), xform.sampleCount(), time);
    const abc::M44d m0 = xform.sample(abc::SampleSelector::atIndex(bracket.index0)).matrix();
    // An equal pair or a zero alpha gives the floor sample's matrix exactly, without rounding.
    if (bracket.index0 == bracket.index1 || bracket.alpha == 0.0)
        return m0;
    const abc::M44d m1 = xform.sample(abc::SampleSelector::atIndex(bracket.index1)).matrix();
    // The elements are blended, not the translations, rotations and scales behind them.
    abc::M44d blended;
    for (std::size_t i = 0; i < blended.m.size(); ++i)
        blended.m[i] = (1.0 - bracket.alpha) * m0.m[i] + bracket.alpha * m1.m[i];
    return blended;
}

} // namespace velloran
