#pragma once

namespace velloran::gpu::slot {

// The numbered buffers of a look engine; every kernel reads and writes through these.
inline constexpr int offsets = 0;    // strandCount + 1 first-point words
inline constexpr int strandData = 1; // 16-byte per-strand records, block-major
inline constexpr int points = 2;     // uploaded points, 12 bytes each
inline constexpr int ramps = 3;      // ramp keys and per-point ramp tables
inline constexpr int fields = 4;     // mapped values
inline constexpr int scratch0 = 5;   // node results
inline constexpr int scratch1 = 6;
inline constexpr int madeWidths = 7; // widths made in the run
inline constexpr int widths = 8;     // uploaded widths
inline constexpr int positions = 9;  // targets: shown points
inline constexpr int normals = 10;
inline constexpr int tangents = 11;
inline constexpr int sides = 12;
inline constexpr int shownPoints = 13;   // shown point indices when some strands are hidden
inline constexpr int fullPositions = 14; // full-size results beside a shown-points list
inline constexpr int fullNormals = 15;
inline constexpr int fullTangents = 16;
inline constexpr int fullSides = 17;
inline constexpr int uvWidths = 18;     // the viewport's (uv, width) buffer
inline constexpr int pointStrands = 19; // per point its strand
inline constexpr int fieldPrograms = 20;
inline constexpr int influence = 21; // Interpolate's per-strand influence
inline constexpr int longest = 22;   // word 0: the longest strand's length
inline constexpr int scratch2 = 23;
inline constexpr int maxNodes = 24;

// Buffer k (0 to 7) of planned node i (below maxNodes).
constexpr int nodeBuffer(int node, int k) { return 24 + 8 * node + k; }

} // namespace velloran::gpu::slot
