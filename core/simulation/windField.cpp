/*
 * Computes the wind's noise set-up for one time and maps roots into noise space with it. windField
 * either drifts the pattern in a straight line or, for a loop, wraps the wind axis around a
 * circle; windNoisePosition must then get the same direction and frequency the field was built
 * from.
 */
#include "simulation/windField.h"

#include "strands/frameRate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

WindField windField(const Vec3f& direction, float frequency, double speed, double seconds,
                    double fps, bool loop, double loopStart, double loopEnd) {
    constexpr double twoPi = 2.0 * std::numbers::pi;
    WindField field;
    const double travel = static_cast<double>(frequency) * speed;
    // Twice the pattern's travel per second, but at least 2 Hz, so a slow or still wind keeps its
    // flutter.
    const double flutterHz = 2.0 * std::max(std::abs(travel), 1.0);
    double flutterAngle = 0.0;
    if (loop && loopStart < loopEnd) {
        const double length = loopEnd - loopStart;
        // Rounding to a millionth of a frame removes conversion error; otherwise a loop end
        // landing just short of its frame would give a phase near 1 instead of 0.
        const double frame = std::round(secondsToFrames(seconds, fps) * 1000000.0) / 1000000.0;
        double phase = std::fmod(frame - loopStart, length);
        // fmod keeps the sign of its first argument, so times before loopStart come out negative
        // and are wrapped up.
        if (phase < 0.0)
            phase += length;
        // Adding length to a tiny negative phase can round to length itself, which counts as the
        // start.
        phase = length > phase ? phase / length : 0.0;
        const double period = framesToSeconds(length, fps);
        field.looping = true;
        // The reference must not be nearly parallel to the wind, or the cross product would be too
        // short to normalise.
        const Vec3f reference =
            std::abs(direction.x) < 0.9f ? Vec3f{1.0f, 0.0f, 0.0f} : Vec3f{0.0f, 1.0f, 0.0f};
        field.axisU = normalized(cross(direction, reference));
        field.axisV = cross(direction, field.axisU);
        const double distance = travel * period;
        if (std::abs(distance) > 1e-9) {
            // The circle's circumference is the distance travelled in one loop. angleScale keeps
            // the sign of that distance, so a negative speed runs the pattern backwards.
            field.radius = static_cast<float>(std::abs(distance) / twoPi);
            field.angleScale = static_cast<float>(twoPi / distance);
        }
        field.anglePhase = static_cast<float>(twoPi * phase);
        // A whole number of cycles, at least one, makes the flutter meet itself at the loop's end.
        flutterAngle = std::max(std::round(period * flutterHz), 1.0) * twoPi * phase;
    } else {
        field.offset = direction * static_cast<float>(travel * seconds);
        flutterAngle = flutterHz * twoPi * seconds;
    }
    // Reduced in double before narrowing, so late times do not lose the fraction of a turn.
    field.flutterPhase = static_cast<float>(std::fmod(flutterAngle, twoPi));
    return field;
}

WindNoisePosition windNoisePosition(const WindField& field, const Vec3f& direction, float frequency,
                                    const Vec3f& position) {
    const Vec3f q = position * frequency;
    if (!field.looping)
        return {q - field.offset, 0.0f};
    const float theta = dot(q, direction) * field.angleScale - field.anglePhase;
    return {{dot(q, field.axisU), dot(q, field.axisV), field.radius * std::cos(theta)},
            field.radius * std::sin(theta)};
}

} // namespace velloran
