#pragma once

class QRhiVertexInputLayout;

namespace velloran::app {

// What a viewport draw item is drawn as; the number indexes a PipelineSet and appears in the
// pipeline warnings.
enum class DrawKind {
    LitLines = 0,       // lines with normals and tangents, lit as hair, with coverage
    Lines = 1,          // lines in the item colour
    ColoredLines = 2,   // lines with a colour per vertex
    Strands = 3,        // hair strands in the item colour, with coverage
    ColoredStrands = 4, // hair strands with a colour per vertex, with coverage
    OverlayLines = 5,   // as Lines, over everything
    OverlayColoredLines = 6,
    Mesh = 7,        // unlit triangles in the item colour
    ColoredMesh = 8, // unlit triangles with vertex colours
    Surface = 9,     // lit two-sided triangles (scalp and props)
    Dots = 10,       // fixed-size pixel quads around points
};

inline constexpr int drawKindCount = 11;

// The kind's vertex streams: one buffer per attribute, binding i feeding location i from
// offset 0, per vertex. Positions, normals and tangents Float3, colours Float4, uv and dot
// offsets Float2.
QRhiVertexInputLayout vertexInputsOf(DrawKind kind);

// Whether the kind blends strands with coverage and so has a translucent pipeline too (LitLines,
// Strands, ColoredStrands).
bool hasCoverage(DrawKind kind);

// Whether the kind is drawn over everything else of a frame (the overlay lines and dots).
bool isOverlayKind(DrawKind kind);

} // namespace velloran::app
