// The Frame block at binding 0, laid out as lookdev::Frame. The surface programs define
// LOOKDEV_SURFACE_FRAME and declare only its first 1424 bytes.
layout(std140, binding = 0) uniform Frame {
    mat4 domViewProj[5];
    vec4 domAxis[5];
    vec4 domParams;
    vec4 domParams2;
    vec4 eye;
    vec4 mat0;
    vec4 dye;
    vec4 mat1;
    vec4 specR;
    vec4 specTRT;
    vec4 specTT;
    vec4 lightDir[3];
    vec4 lightColor[3];
    vec4 sh[9];
    vec4 envDir[8];
    vec4 envColor[8];
    vec4 iridescence;
    vec4 env;
    vec4 bg;
    vec4 tune;
    vec4 shadowParams;
    mat4 shadowViewProj[3];
    vec4 shadowAxis[3];
    vec4 debug;
    vec4 voxelLo;
    vec4 voxelScale;
    vec4 voxelParams;
#ifndef LOOKDEV_SURFACE_FRAME
    vec4 tune2;
    vec4 tune3;
    vec4 tune4;
    vec4 wet;
    vec4 rgbLook;
#endif
} frame;
