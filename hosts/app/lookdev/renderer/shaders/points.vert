#version 440
#extension GL_GOOGLE_include_directive : require

// The full-screen triangle of the point-shading pass.
void main() {
    vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
