// Smooths each strand's shape and keeps every segment's length. One group of 64 threads per
// strand: the strand is resampled in m equal steps along its length, the steps box-filtered
// three times over the sequence followed by its mirror (a period of 2m), and thread 0 walks
// the points again, turning each segment towards the smoothed path.
layout(local_size_x = 64) in;

shared vec3 sSmoothBoxed[256];
shared vec3 sSmoothPeriod[256];
shared vec3 sSmoothSums[257];
// The strand's strength and length, measured once by thread 0: 64 threads walking the same
// strand cost more on a CPU rasteriser than the whole filter.
shared vec2 sSmoothStrand;

// The running integral at x of the periodic, piecewise constant steps of sSmoothPeriod.
vec3 periodIntegral(float x, uint wrap) {
    float periods = floor(x / float(wrap));
    float r = x - periods * float(wrap);
    uint i = r > 0.0 ? min(uint(r), wrap - 1u) : 0u;
    return sSmoothSums[wrap] * periods + sSmoothSums[i] + sSmoothPeriod[i] * (r - float(i));
}

// The samples at arc lengths step x c, c = t, t + 64, ... below m, and the tip at m, all
// relative to the root so that their differences keep their bits far from the origin.
void resample(uint begin, uint n, uint t, uint m, float step) {
    vec3 root = loadPoint(begin);
    uint j = 1u;
    float arcLo = 0.0;
    float arcHi = len3(loadPoint(begin + 1u) - root);
    for (uint c = t; c <= m; c += 64u) {
        if (c == m) {
            sSmoothBoxed[m] = loadPoint(begin + n - 1u) - root;
            continue;
        }
        float target = step * float(c);
        while (j + 1u < n && arcHi < target) {
            ++j;
            arcLo = arcHi;
            arcHi += len3(loadPoint(begin + j) - loadPoint(begin + j - 1u));
        }
        float f = arcHi > arcLo ? clamp((target - arcLo) / (arcHi - arcLo), 0.0, 1.0) : 1.0;
        vec3 a = loadPoint(begin + j - 1u) - root;
        vec3 b = loadPoint(begin + j) - root;
        sSmoothBoxed[c] = a + (b - a) * f;
    }
}

void prefixSums(uint count) {
    sSmoothSums[0] = vec3(0.0);
    for (uint c = 0u; c < count; ++c)
        sSmoothSums[c + 1u] = sSmoothSums[c] + sSmoothPeriod[c];
}

// Thread 0: every point i turned towards the smoothed path (the filtered steps plus the mean
// step) by strength k times the profile, each segment keeping its length.
void walkPoints(uint begin, uint n, uint m, float step, float k, vec3 mean) {
    vec3 moved = loadPoint(begin);
    storePoint(begin, moved);
    vec3 behind = vec3(0.0);
    vec3 targetBefore = moved;
    float arc = 0.0;
    for (uint i = 1u; i < n; ++i) {
        vec3 p = loadPoint(begin + i);
        vec3 old = p - loadPoint(begin + i - 1u);
        float segment = len3(old);
        arc += segment;
        float x = clamp(arc / step, 0.0, float(m));
        uint j = min(uint(x), m - 1u);
        vec3 ahead = sSmoothSums[j] + sSmoothPeriod[j] * (x - float(j)) + mean * x;
        vec3 d = ahead - behind;
        float dLength = len3(d);
        vec3 unit = dLength > 1e-6 * segment ? d / dLength
                                             : (segment > 0.0 ? old / segment : vec3(0.0));
        vec3 target = targetBefore + unit * segment;
        vec3 dd = p + (target - p) * (k * clamp01(rampAlong(i, n))) - moved;
        float ddLength = len3(dd);
        moved += ddLength > 1e-6 * segment ? dd * (segment / ddLength) : target - targetBefore;
        storePoint(begin + i, moved);
        behind = ahead;
        targetBefore = target;
    }
}

void main() {
    uint s = gl_WorkGroupID.y * gDispatch.x + gl_WorkGroupID.x;
    if (s >= gStrandCount)
        return;
    uint t = gl_LocalInvocationID.x;
    uint begin = strandBegin(s);
    uint n = strandCountOf(s);
    uint m = gFlag.x;
    float scale = gValue.y;
    if (t == 0u) {
        float strength = n >= 3u ? clamp01(fieldAt(0u, gValue.x, s, 0u)) : 0.0;
        sSmoothStrand = vec2(strength, n >= 3u ? strandLength(begin, n) : 0.0);
    }
    barrier();
    float k = sSmoothStrand.x;
    float L = sSmoothStrand.y;
    if (!(scale > 0.0) || n < 3u || !(k > 0.0) || !(L > 0.0) || m == 0u || m > 128u) {
        if (t == 0u)
            copyStrand(begin, n);
        return;
    }
    uint wrap = 2u * m;
    float step = L / float(m);
    resample(begin, n, t, m, step);
    barrier();
    // The box filter is linear: it runs on the steps less their mean, which it keeps, so that
    // its prefix sums stay small and a narrow window subtracts no two large sums.
    vec3 mean = sSmoothBoxed[m] / float(m);
    for (uint c = t; c < m; c += 64u) {
        vec3 d = sSmoothBoxed[c + 1u] - sSmoothBoxed[c] - mean;
        sSmoothPeriod[c] = d;
        sSmoothPeriod[wrap - 1u - c] = d;
    }
    barrier();
    float width = min(2.0 * scale * float(m), float(wrap));
    for (uint pass = 0u; pass < 3u; ++pass) {
        if (t == 0u)
            prefixSums(wrap);
        barrier();
        for (uint c = t; c < wrap; c += 64u) {
            float middle = float(c) + 0.5;
            sSmoothBoxed[c] = (periodIntegral(middle + width / 2.0, wrap) -
                               periodIntegral(middle - width / 2.0, wrap)) /
                              width;
        }
        barrier();
        for (uint c = t; c < wrap; c += 64u)
            sSmoothPeriod[c] = sSmoothBoxed[c];
        barrier();
    }
    if (t != 0u)
        return;
    prefixSums(m);
    walkPoints(begin, n, m, step, k, mean);
}
