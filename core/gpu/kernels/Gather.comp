// Shown point p takes point gAux0[p] of the full-size arrays: gIn into gOut and, with gFlag.x,
// gAux1 into gOut2 and gAux2 into gOut3. Words are copied, so every bit is kept.
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    uint j = gAux0[p];
    for (uint c = 0u; c < 3u; ++c)
        gOut[3u * p + c] = gIn[3u * j + c];
    if (gFlag.x == 0u)
        return;
    for (uint c = 0u; c < 3u; ++c) {
        gOut2[3u * p + c] = gAux1[3u * j + c];
        gOut3[3u * p + c] = gAux2[3u * j + c];
    }
}
