// What the surface vertex program hands on, as the surface model takes it.
layout(location = 0) in vec3 vPosition;
layout(location = 1) in vec3 vNormal;
layout(location = 2) in vec4 vTangent;
layout(location = 3) in vec2 vUv;
layout(location = 4) in vec2 vExtra;

SurfaceInput surfaceInput() {
    return SurfaceInput(vPosition, vNormal, vTangent, vUv, vExtra, gl_FragCoord.xy);
}
