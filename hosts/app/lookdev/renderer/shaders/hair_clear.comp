#version 440

// Fills the bound buffer, four words per entry: (values.x, values.y, values.y, values.y).
layout(local_size_x = 256) in;

layout(std140, binding = 1) uniform Fill {
    uvec4 fill;
    uvec4 values;
} fillBlock;

layout(std430, binding = 4) buffer Data {
    uvec4 entries[];
} data;

void main() {
    uint i = gl_GlobalInvocationID.y * fillBlock.fill.y + gl_GlobalInvocationID.x;
    if (i >= fillBlock.fill.x)
        return;
    data.entries[i] = uvec4(fillBlock.values.x, fillBlock.values.yyy);
}
