#pragma once

#include "expression/ExpressionProgram.h"
#include "expression/Instruction.h"
#include "expression/ScriptParam.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::detail {

// The fixed registers of every script; locals, params and channels follow from the first free.
inline constexpr std::uint16_t registerP = 0;
inline constexpr std::uint16_t registerWidth = 3;
inline constexpr std::uint16_t registerColor = 4;
inline constexpr std::uint16_t registerTangent = 7;
inline constexpr std::uint16_t registerPrevP = 10;
inline constexpr std::uint16_t registerRoot = 13;
inline constexpr std::uint16_t registerTip = 16;
inline constexpr std::uint16_t registerPointCount = 19;
inline constexpr std::uint16_t firstFreeRegister = 20;

// The arg of a CallScript instruction.
enum ScriptBuiltin : std::uint8_t {
    StrandPoint = 0,
    GuidePoint = 1,
    ScalpNormal = 2,
    ClosestOnScalp = 3,
    // A ramp param called as $name(x); the slot is its ramp.
    RampCall = 4,
};

// Slots and registers are 16 bits wide.
inline constexpr std::size_t maxScriptRegisters = 65535;
inline constexpr std::size_t maxBlockInstructions = 65535;

// One "channel." entry of the writes list.
struct ScriptChannelSlot {
    std::string name;
    std::uint16_t reg = 0;
    // The block that writes it: the point block, else the strand block.
    bool pointBlock = false;
    bool written = false;
};

// A compiled script: immutable once compiled, read by every run at once.
struct ScriptProgram {
    std::vector<Instruction> strandCode;
    std::vector<Instruction> pointCode;
    bool hasStrandBlock = false;
    bool hasPointBlock = false;
    // The channel names read through PushChannel and the side tables of the expressions; its
    // own code stays empty.
    ExpressionProgram expressions;
    // The current expression environment's when compiled; 0 without one.
    double time = 0.0;
    double frame = 0.0;
    // Per param, in param order: a ramp param's ramp index, any other param's first register.
    std::vector<std::uint16_t> paramSlots;
    std::vector<ScriptChannelSlot> channelSlots;
    std::uint64_t registerCount = firstFreeRegister;
    bool writesP = false;
    bool writesStrandWidth = false;
    bool writesPointWidth = false;
    bool writesStrandColor = false;
    bool writesPointColor = false;
    bool readsLongest = false;
    bool readsGuides = false;
};

// Compiles the blocks of a script for the node's params and checked writes list, with the time,
// frame and map resolver of the thread's current expression environment. Throws ScriptError
// with the line and column of the problem (line 1, column 1 for the stack and length checks).
ScriptProgram compileScript(std::string_view text, std::span<const ScriptParam> params,
                            std::span<const std::string> writes);

} // namespace velloran::detail
