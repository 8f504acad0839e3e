// Finds the tie's frame and the outline of its bundle into the frame buffer gOut (96 words):
// the origin the strands are measured from, the pole toward the tie, the tail axis, a basis
// across the pole and the same turned onto the axis, then per bin of 64 around the pole the
// largest radial measure of a tied strand's start, empty bins filled from their neighbours.
// The strands are the shown ones (gAux0 words gAux.y + j, j < gAux.z), or all strands when
// none of those is tied. One group of 256 threads.
// gFlag.x bits: 1 tail values in gAux1, 4 the affect varies, 8 a scalp; gFlag2.xyz the tie's
// centre, gOctaveSeeds words 0-2 the tail direction and 3-5 the scalp's centre (float bits).
layout(local_size_x = 256) in;

const uint kThreads = 256u;
const uint kBins = 64u;

shared vec3 sSum[kThreads];
shared uint sCount[kThreads];
shared uint sChained[kThreads];
shared uint sOutline[kBins]; // float bits: the measures are never negative
shared uint sFilled[kBins];
shared float sSpread[kBins];
shared vec3 sOrigin;
shared vec3 sPole;
shared vec3 sU1;
shared vec3 sU2;
shared bool sChain;

// Strand j of the pass: the list's j-th entry, or strand j itself over all strands.
uint passStrand(bool all, uint j) { return all ? j : gAux0[gAux.y + j]; }
uint passLength(bool all) { return all ? gStrandCount : gAux.z; }

// Whether strand s is tied, with its tail start k and its start point.
bool tiedStart(uint s, out uint k, out vec3 start) {
    k = 0u;
    start = vec3(0.0);
    if (s >= gStrandCount)
        return false;
    uint b = strandBegin(s);
    uint n = strandCountOf(s);
    k = tieTailStart(0u, b, n);
    if (!tieTied(s, n, k))
        return false;
    start = loadPoint(b + k);
    return true;
}

// The tied strands of the pass counted and their starts summed, into element 0 of the shared
// sums; every thread takes part.
void sumPass(bool all) {
    uint t = gl_LocalInvocationIndex;
    vec3 sum = vec3(0.0);
    uint count = 0u;
    uint chained = 0u;
    for (uint j = t; j < passLength(all); j += kThreads) {
        uint k;
        vec3 start;
        if (!tiedStart(passStrand(all, j), k, start))
            continue;
        sum += start;
        count += 1u;
        chained += k > 0u ? 1u : 0u;
    }
    sSum[t] = sum;
    sCount[t] = count;
    sChained[t] = chained;
    barrier();
    for (uint width = kThreads / 2u; width > 0u; width /= 2u) {
        if (t < width) {
            sSum[t] += sSum[t + width];
            sCount[t] += sCount[t + width];
            sChained[t] += sChained[t + width];
        }
        barrier();
    }
}

// a and b across n: a = normalised(n x reference), b = n x a, as the CPU's Tie turns them (with
// reference x n every angle about the pole would come out turned by pi, and a start on the
// pole's line would take its route round the other side).
void tieBasis(vec3 n, out vec3 a, out vec3 b) {
    vec3 reference = abs(n.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    a = normalized(cross(n, reference));
    b = cross(n, a);
}

// v turned by the turn that carries the unit `from` onto the unit `to`.
vec3 tieTurnOnto(vec3 v, vec3 from, vec3 to) {
    vec3 axis = cross(from, to);
    float s = len3(axis);
    float c = clamp(dot(from, to), -1.0, 1.0);
    if (s < 1e-7) {
        if (c > 0.0)
            return v;
        vec3 a;
        vec3 b;
        tieBasis(from, a, b);
        return twistAbout(a, v, 3.14159274);
    }
    return twistAbout(axis / s, v, tieAtan2(s, c));
}

void writeVec(uint w, vec3 v) {
    gOut[w] = floatBitsToUint(v.x);
    gOut[w + 1u] = floatBitsToUint(v.y);
    gOut[w + 2u] = floatBitsToUint(v.z);
    gOut[w + 3u] = 0u;
}

void writeFrame(uint count, uint chained, vec3 sum) {
    vec3 mean = count > 0u ? sum / float(count) : vec3(0.0);
    bool chain = 2u * chained > count;
    vec3 origin = (gFlag.x & 8u) != 0u && !chain ? tieSeeds(3u) : mean;
    vec3 pole = normalized(uintBitsToFloat(gFlag2.xyz) - origin);
    vec3 axis = normalized(tieSeeds(0u));
    if (!(len3(pole) >= 0.5))
        pole = len3(axis) >= 0.5 ? axis : vec3(0.0, -1.0, 0.0);
    if (!(len3(axis) >= 0.5))
        axis = pole;
    vec3 u1;
    vec3 u2;
    tieBasis(pole, u1, u2);
    writeVec(0u, origin);
    gOut[3u] = (count > 0u ? 1u : 0u) | (chain ? 2u : 0u);
    writeVec(4u, pole);
    writeVec(8u, axis);
    writeVec(12u, u1);
    writeVec(16u, u2);
    writeVec(20u, tieTurnOnto(u1, pole, axis));
    writeVec(24u, tieTurnOnto(u2, pole, axis));
    writeVec(28u, vec3(0.0));
    sOrigin = origin;
    sPole = pole;
    sU1 = u1;
    sU2 = u2;
    sChain = chain;
}

uint tieBin(float angle) {
    precise float x = (angle + 3.14159274) / 6.28318548 * 64.0;
    return isNaNBits(x) ? 0u : uint(int(floor(x))) & (kBins - 1u);
}

void main() {
    uint t = gl_LocalInvocationIndex;
    sumPass(false);
    bool all = sCount[0] == 0u;
    barrier();
    if (all)
        sumPass(true);
    if (t == 0u)
        writeFrame(sCount[0], sChained[0], sSum[0]);
    if (t < kBins) {
        sOutline[t] = 0u;
        sFilled[t] = 0u;
    }
    barrier();

    for (uint j = t; j < passLength(all); j += kThreads) {
        uint k;
        vec3 start;
        if (!tiedStart(passStrand(all, j), k, start))
            continue;
        vec2 measure = tieMeasure(start, sOrigin, sPole, sU1, sU2, sChain);
        uint bin = tieBin(measure.x);
        atomicMax(sOutline[bin], floatBitsToUint(measure.y));
        atomicOr(sFilled[bin], 1u);
    }
    barrier();

    if (t < kBins) {
        float value = uintBitsToFloat(sOutline[t]);
        if (sFilled[t] == 0u) {
            value = 0.0;
            for (uint d = 1u; d <= kBins / 2u; ++d) {
                uint left = (t + kBins - d) % kBins;
                uint right = (t + d) % kBins;
                if (sFilled[left] == 0u && sFilled[right] == 0u)
                    continue;
                float l = sFilled[left] != 0u ? uintBitsToFloat(sOutline[left]) : 0.0;
                float r = sFilled[right] != 0u ? uintBitsToFloat(sOutline[right]) : 0.0;
                value = max(l, r);
                break;
            }
        }
        sSpread[t] = value;
    }
    barrier();
    if (t < kBins) {
        float widest = max(max(sSpread[(t + kBins - 1u) % kBins], sSpread[t]),
                           sSpread[(t + 1u) % kBins]);
        gOut[32u + t] = floatBitsToUint(widest);
    }
}
