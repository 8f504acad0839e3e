// The Blit block at binding 3, laid out as lookdev::Blit.
layout(std140, binding = 3) uniform Blit {
    vec4 blit;
} blitBlock;
