// The cut-away test of the surface programs: the albedo map's alpha against a threshold that
// turns to per-cell noise where the map is minified. Needs the Material block.
bool surfaceCutAway(float alpha, vec2 uv) {
    if (material.cutout.x <= 0.0 || !frameFlag(material.flags.y, 1.0))
        return false;
    vec2 footprint = max(fwidth(uv), vec2(1e-7));
    float lod = max(log2(max(max(footprint.x, footprint.y) * material.cutout.y, 1e-6)), 0.0);
    vec2 cell = floor(uv / footprint);
    float n = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.546875);
    return alpha * (1.0 + 0.25 * lod) < mix(material.cutout.x, n, clamp(lod, 0.0, 1.0));
}
