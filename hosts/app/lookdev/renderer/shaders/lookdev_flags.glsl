// Bit k of a flag sum is set when floor(sum / k) is odd.
bool frameFlag(float sum, float bit) {
    return mod(floor(sum / bit), 2.0) >= 1.0;
}
