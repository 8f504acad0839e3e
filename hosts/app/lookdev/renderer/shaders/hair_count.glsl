// Hair counts in the deep opacity maps and the coverage rules of the forward hair programs.
// Needs lookdev_common.glsl, the ViewBlock and the map lookups domFrontDepth and
// domLayerCounts.
// The hairs in front of position in deep opacity map j (3 the sky, 4 the camera).
float hairCount(int j, vec3 position, vec2 jitter) {
    vec2 uv = projectToMap(frame.domViewProj[j], position) + jitter * frame.domParams2.w;
    if (!insideUnit(uv))
        return 0.0;
    bool camera = j == 4;
    float t = camera ? frame.domParams.w : frame.domParams.x;
    float d = dot(position, frame.domAxis[j].xyz) - frame.domAxis[j].w - domFrontDepth(j, uv)
              - (camera ? 0.0 : frame.domParams.z);
    return countFromLayers(d, t, domLayerCounts(j, uv));
}

// The coverage a forward hair fragment keeps, discarding it where it does not draw: on
// stochastic frames keep decides, else views 5 and 6 split thick from thin hair and thin hair
// fades behind the camera map's count.
float hairFragmentCoverage(float coverage, bool stochastic, float keep, vec3 position) {
    if (stochastic) {
        if (keep >= coverage)
            discard;
        return 1.0;
    }
    if (viewBlock.pixel.w > 4.5) {
        bool thick = coverage >= 0.999;
        if ((viewBlock.pixel.w < 5.5) != thick)
            discard;
        if (!thick) {
            float through = exp(-hairCount(4, position, vec2(0.0)));
            if (through < 0.05)
                discard;
            coverage *= through;
        }
    }
    return coverage;
}

struct HairFragmentRandom {
    vec3 uniforms;
    float keep;
};

// Three numbers per pixel and sample, and a keep value that also depends on the strand and the
// position along it.
HairFragmentRandom hairFragmentRandom(vec2 fragCoord, float strandRandom, float u) {
    uvec3 seed = uvec3(uvec2(fragCoord), uint(frame.eye.w));
    HairFragmentRandom r;
    r.uniforms = pcg3dUniform(seed);
    uvec3 keepSeed = seed ^ uvec3(uint(strandRandom * 1048576.0), uint(u * 1048576.0), 40503u);
    r.keep = pcg3dUniform(keepSeed).x;
    return r;
}
