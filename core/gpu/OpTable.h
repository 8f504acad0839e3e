#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace velloran::gpu {

// What the GPU does with nodes of one operator type.
struct OpTableEntry {
    bool runsOnGpu = false;
    uint32_t kind = 0; // the LookKind its steps get
    std::set<std::string> rampParams;
    std::set<std::string> vectorParams;
    std::set<std::string> numberParams;
    bool lookOnly = false; // its nodes do not move points
};

using OpTable = std::map<std::string, OpTableEntry>;

// The table of every type the GPU knows, built on first use and kept for the process.
const OpTable& opTable();

// The table as built from its content; opTable keeps one.
OpTable buildOpTable();

// The entry of an exact type name, or null.
const OpTableEntry* opTableEntry(const std::string& typeName);

// True with the kind when the type runs on the GPU (not for look-only types or Sculpt).
bool gpuKindOf(const std::string& typeName, uint32_t& kind);

// Whether the type's entry reads the parameter as a ramp, vector or number.
bool gpuReadsParam(const std::string& typeName, const std::string& param);
bool isRampParam(const std::string& typeName, const std::string& param);
bool isVectorParam(const std::string& typeName, const std::string& param);

} // namespace velloran::gpu
