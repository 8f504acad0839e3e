// The hair model fed by the deep opacity maps, for the programs that draw hair ribbons. Needs
// hair_model.glsl, hair_count.glsl and the ViewBlock.

// The shading of a hair point with the frame's shadow and occlusion switches.
vec3 hairShadeInFrame(HairPoint hp, vec2 jitter, float rotation) {
    bool shadows = frameFlag(frame.specTRT.w, 2.0);
    vec3 lightCounts = vec3(0.0);
    bvec3 mapped = bvec3(false);
    for (int i = 0; i < 3; ++i) {
        mapped[i] = shadows && frame.lightDir[i].w > 0.5 && frame.lightColor[i].w > 0.5;
        if (mapped[i])
            lightCounts[i] = hairCount(i, hp.P, jitter) * 0.3927;
    }
    float sky = frameFlag(frame.specTRT.w, 4.0) ? hairCount(3, hp.P, jitter) * 0.204204 : 0.0;
    return hairShade(hp, lightCounts, mapped, sky, rotation);
}

vec3 hairViewDirection(vec3 position) {
    return viewBlock.view.w > 0.5 ? normalize(viewBlock.view.xyz)
                                  : normalize(viewBlock.view.xyz - position);
}
