// Replays an Interpolate: every bound strand becomes the weighted sum of its guides' shapes, each
// turned from the guide's root normal onto the strand's (and twisted), resampled by arc length
// to the strand's points and faded toward the incoming strand by its influence. Bit for bit the
// CPU's blend: every product and sum is rounded once, in the CPU's order.
// 16 lanes per strand; four strands a group, two when the guides have more than 32 samples.
// gValue.x limit distance, gFlag.x samples per guide, gFlag.y preserve length, gRamp falloff,
// gFlag2.x write the influence to gOut3, gAux.x entry width, gAux.w first guide point word.
layout(local_size_x = 64) in;

const uint kLanes = 16u;

// Per entry of a slot's strand (slot x 16 + entry): guide, weight, weighted guide length and
// its turn (kind 0 none, 1 half turn, 2 general, 3 turn and twist as three columns).
shared uint sGuide[64];
shared float sWeight[64];
shared float sWeighted[64];
shared uint sKind[64];
shared vec3 sAxis[64];
shared vec2 sTurn[64];
shared vec3 sColumns[192];
// A slot's blend samples (x, y, z, length of the segment ending there) and arc lengths.
shared vec4 sSample[128];
shared float sArc[128];
shared float sScale[4];

vec3 guideOffset(uint g, uint j) {
    uint w = gAux.w + 3u * (g * gFlag.x + j);
    return uintBitsToFloat(uvec3(gAux1[w], gAux1[w + 1u], gAux1[w + 2u]));
}

// Entry e of the strand whose entries start at `first`: guide index and weight word.
uvec2 entryAt(uint first, uint e) {
    if (gAux.x == 1u) {
        uint word = gAux0[first + e];
        return uvec2(word & 0xFFFFu, word >> 16);
    }
    return uvec2(gAux0[first + 2u * e], gAux0[first + 2u * e + 1u]);
}

void recordEntry(uint r, uvec3 header, uint e, vec3 strandNormal) {
    uvec2 entry = entryAt(header.x, e);
    uint g = entry.x;
    precise float weight = (float(entry.y) + 1.0) * (1.0 / 65536.0);
    float angle = header.z != 0u ? uintBitsToFloat(gAux0[header.x + header.y * gAux.x + e]) : 0.0;
    vec3 from = uintBitsToFloat(uvec3(gAux1[8u * g], gAux1[8u * g + 1u], gAux1[8u * g + 2u]));
    bool enabled = hasLength(strandNormal) && gAux1[8u * g + 3u] != 0u;
    uint kind = 0u;
    vec3 k = vec3(0.0);
    float c = 1.0;
    float invTurn = 1.0;
    if (enabled) {
        float cosine = exactDot(from, strandNormal);
        if (cosine < -0.999999) {
            kind = 1u;
            k = anyPerpendicularExact(from);
        } else if (!(cosine > 0.999999)) {
            kind = 2u;
            k = exactCross3(from, strandNormal);
            c = cosine;
            precise float onePlus = cosine + 1.0;
            invTurn = divExact(1.0, onePlus);
        }
    }
    if (enabled && !(angle == 0.0)) {
        twistColumns(kind, k, c, invTurn, strandNormal, angle, sColumns[3u * r],
                     sColumns[3u * r + 1u], sColumns[3u * r + 2u]);
        kind = 3u;
    }
    sGuide[r] = g;
    sWeight[r] = weight;
    precise float weighted = weight * uintBitsToFloat(gAux1[8u * g + 4u]);
    sWeighted[r] = weighted;
    sKind[r] = kind;
    sAxis[r] = k;
    sTurn[r] = vec2(c, invTurn);
}

vec3 turned(uint r, vec3 v) {
    if (sKind[r] == 3u)
        return columnsApplied(sColumns[3u * r], sColumns[3u * r + 1u], sColumns[3u * r + 2u], v);
    return turnByExact(sKind[r], sAxis[r], sTurn[r].x, sTurn[r].y, v);
}

void main() {
    bool wide = gFlag.x > 32u;
    uint perGroup = wide ? 2u : 4u;
    uint room = wide ? 64u : 32u;
    uint samples = min(gFlag.x, room);
    uint slot = gl_LocalInvocationIndex / kLanes;
    uint lane = gl_LocalInvocationIndex % kLanes;
    uint s = threadIndex(gl_GlobalInvocationID, 64u) / 64u * perGroup + slot;
    uint base = slot * room;
    uint records = slot * kLanes;

    bool live = slot < perGroup && s < gStrandCount;
    float nearest2 = 0.0;
    uvec3 header = live ? bindHeader(s, nearest2) : uvec3(0u);
    uint used = min(header.y, kLanes);
    uint b = live ? strandBegin(s) : 0u;
    uint n = live ? strandCountOf(s) : 0u;
    float influence = header.y > 0u ? interpolateInfluence(nearest2) : 1.0;
    bool blended = live && header.y > 0u && !(influence <= 0.0) && n >= 2u;

    if (live && lane == 0u && gFlag2.x != 0u)
        gOut3[s] = floatBitsToUint(header.y > 0u ? influence : 0.0);
    if (live && !blended)
        for (uint i = lane; i < n; i += kLanes)
            storePoint(b + i, loadPoint(b + i));
    if (blended && lane < used)
        recordEntry(records + lane, header, lane, strandData(s).xyz);
    barrier();

    if (blended) {
        vec3 root = loadPoint(b);
        for (uint j = lane; j < samples; j += kLanes) {
            precise vec3 sum = root;
            for (uint e = 0u; e < used; ++e)
                sum = sum + turned(records + e, guideOffset(sGuide[records + e], j)) *
                                sWeight[records + e];
            sSample[base + j] = vec4(sum, 0.0);
        }
    }
    barrier();

    if (blended)
        for (uint j = lane == 0u ? kLanes : lane; j < samples; j += kLanes) {
            precise vec3 segment = sSample[base + j].xyz - sSample[base + j - 1u].xyz;
            sSample[base + j].w = lengthExact(segment);
        }
    barrier();

    if (blended && lane == 0u) {
        float scale = 0.0;
        if (gFlag.y != 0u) {
            precise float total = 0.0;
            for (uint j = 1u; j < samples; ++j)
                total = total + sSample[base + j].w;
            precise float target = 0.0;
            for (uint e = 0u; e < used; ++e)
                target = target + sWeighted[records + e];
            if (target > 0.0 && total > 1e-8) {
                float f = divExact(target, total);
                scale = 2.0 < f ? 2.0 : f;
            }
        }
        sScale[slot] = scale;
    }
    barrier();

    // Scaled with the curve, its segment lengths with it, as the CPU does.
    if (blended && sScale[slot] > 0.0) {
        float scale = sScale[slot];
        vec3 first = sSample[base].xyz;
        for (uint j = lane == 0u ? kLanes : lane; j < samples; j += kLanes) {
            precise vec3 point = first + (sSample[base + j].xyz - first) * scale;
            precise float scaled = sSample[base + j].w * scale;
            sSample[base + j] = vec4(point, scaled);
        }
    }
    barrier();

    if (blended && lane == 0u) {
        precise float arc = 0.0;
        sArc[base] = 0.0;
        for (uint j = 1u; j < samples; ++j) {
            arc = arc + sSample[base + j].w;
            sArc[base + j] = arc;
        }
    }
    barrier();

    if (blended) {
        precise float keep = 1.0 - influence;
        float step = divExact(sArc[base + samples - 1u], float(n - 1u));
        for (uint i = lane; i < n; i += kLanes) {
            precise float target = float(i) * step;
            uint lo = 1u;
            uint hi = samples - 1u;
            while (lo < hi) {
                uint mid = (lo + hi) / 2u;
                if (sArc[base + mid] < target)
                    lo = mid + 1u;
                else
                    hi = mid;
            }
            float segment = sSample[base + lo].w;
            float f = 0.0;
            if (segment > 0.0) {
                precise float along = target - sArc[base + lo - 1u];
                float q = divExact(along, segment);
                f = q < 0.0 ? 0.0 : (1.0 < q ? 1.0 : q);
            }
            vec3 a = sSample[base + lo - 1u].xyz;
            precise vec3 p = a + (sSample[base + lo].xyz - a) * f;
            if (!(influence >= 1.0)) {
                vec3 incoming = loadPoint(b + i);
                precise vec3 mixed = p * influence + incoming * keep;
                p = i == 0u ? incoming : mixed;
            }
            storePoint(b + i, p);
        }
    }
}
