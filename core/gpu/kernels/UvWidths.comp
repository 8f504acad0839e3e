// Target point p's width (the second word of its record) from the run's widths: its own, or
// that of the shown point gAux0[p] with gFlag.x. The first word stays the viewport's.
layout(local_size_x = 256) in;

void main() {
    uint p = threadIndex(gl_GlobalInvocationID, 256u);
    if (p >= gPointCount)
        return;
    uint from = gFlag.x != 0u ? gAux0[p] : p;
    gOut[2u * p + 1u] = gIn[from];
}
