// The hair shading model every hair shading program shares: fibre colour from pigment,
// wetness, the R, TT and TRT lobes with multiple scattering, deep opacity and shadow-map
// visibility, environment lights and ambient light. Needs lookdev_common.glsl,
// hair_across.glsl and shadowMapDepth (hair_shadow_maps.glsl).
struct HairPoint {
    vec3 P;
    vec3 T;
    vec3 V;
    float side;
    vec4 pigment;
    vec3 rgb;
    vec3 rootNormal;
    float random;
    float feather; // 1 for the strands of a feather, 0 for hair
};

struct HairLobes {
    vec4 shape; // longitudinal width, azimuthal width, cuticle tilt, index of refraction
    vec3 weightR;
    vec3 weightTT;
    vec3 weightTRT;
    float multiple;
};

// The offsets of the four golden-angle shadow map taps, turned by rotation; every light's map
// takes the same ones.
struct HairShadowTaps {
    vec2 offset[4];
};

HairShadowTaps hairShadowTaps(float rotation) {
    HairShadowTaps taps;
    for (int j = 0; j < 4; ++j) {
        float radius = sqrt((float(j) + 0.5) / 4.0) * frame.shadowParams.y;
        float angle = float(j) * 2.399963 + rotation;
        taps.offset[j] = vec2(cos(angle), sin(angle)) * radius / frame.shadowParams.z;
    }
    return taps;
}

// The lit fraction of the four taps of shadow map k.
float hairSurfaceShadow(int k, vec3 position, HairShadowTaps taps) {
    if (frame.shadowParams.w < 0.5)
        return 1.0;
    vec2 uv = projectToMap(frame.shadowViewProj[k], position);
    if (!insideUnit(uv))
        return 1.0;
    float receiver = dot(position, frame.shadowAxis[k].xyz) - frame.shadowAxis[k].w
                     - 2.5 * frame.shadowParams.x;
    float lit = 0.0;
    for (int j = 0; j < 4; ++j) {
        float stored = shadowMapDepth(k, uv + taps.offset[j]);
        if (stored <= 0.0 || receiver <= stored)
            lit += 1.0;
    }
    return lit / 4.0;
}

vec3 hueRotated(vec3 c, float turns) {
    float hi = max(c.r, max(c.g, c.b));
    float lo = min(c.r, min(c.g, c.b));
    float delta = hi - lo;
    float s = hi > 0.0 ? delta / hi : 0.0;
    float h = 0.0;
    if (delta > 0.0) {
        if (hi == c.r)
            h = mod((c.g - c.b) / delta, 6.0);
        else if (hi == c.g)
            h = (c.b - c.r) / delta + 2.0;
        else
            h = (c.r - c.g) / delta + 4.0;
        h /= 6.0;
    }
    h = fract(h + turns);
    vec3 k = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return hi * mix(vec3(1.0), k, s);
}

vec3 fibreColour(vec3 sigma, vec3 dye) {
    return clamp(exp(-sigma) * dye, vec3(0.0001), vec3(1.0));
}

vec3 absorptionFromColour(vec3 c, float roughness) {
    float b = clamp(roughness, 0.0, 1.0);
    float b2 = b * b;
    float d = 5.969 - 0.215 * b + 2.532 * b2 - 10.73 * b2 * b + 5.574 * b2 * b2
              + 0.245 * b2 * b2 * b;
    vec3 l = log(clamp(c, vec3(1e-8), vec3(1.0))) / d;
    return l * l;
}

// The fifth power by multiplication: the Schlick term is evaluated several times a light.
float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}

float fresnelDielectric(float f0, float c) {
    return f0 + (1.0 - f0) * pow5(1.0 - clamp(c, 0.0, 1.0));
}

vec3 forwardAttenuation(vec3 colour) {
    return 0.04 + 0.86 * pow(colour, vec3(tuned(frame.tune2.y, 1.95)));
}

vec3 backwardAttenuation(vec3 colour) {
    return 0.02 + tuned(frame.tune2.w, 0.34) * pow(colour, vec3(0.85));
}

// What the lights shading one hair point share: the view's angles, the fibre's colour and
// forward attenuation as logarithms (each light raises them to powers of its own), and the
// lobes' fixed widths. Eleven lights shade every fragment of a refined frame (a CPU
// rasteriser spends most of such a frame here), so nothing that depends only on the point is
// computed once a light.
struct HairPointLobes {
    vec3 log2Colour;
    vec3 log2Forward;
    vec3 backAlbedo;
    vec3 back;
    vec3 vPerp;
    float vPerpLength2;
    float sinV;
    float cosThetaO;
    float f0;
    float normTT;
    float kTT;
    float normTRT;
    float kTRT;
    float bTT;
    float sigmaB;
};

HairPointLobes hairPointLobes(vec3 T, vec3 V, vec3 colour, HairLobes lobes) {
    HairPointLobes p;
    float B = lobes.shape.x;
    float s = lobes.shape.y * tuned(frame.tune3.y, 1.24);
    float ior = lobes.shape.w;
    p.log2Colour = log2(colour);
    vec3 af = forwardAttenuation(colour);
    vec3 ab = backwardAttenuation(colour);
    p.log2Forward = log2(af);
    vec3 af2 = min(af * af, vec3(0.95));
    p.backAlbedo = ab * af2 / (1.0 - af2);
    p.back = p.backAlbedo * (tuned(frame.tune.y, 0.22) * 2.0 / lookdevPi) * lobes.multiple;
    p.sinV = clamp(dot(T, V), -1.0, 1.0);
    p.cosThetaO = sqrt(max(1.0 - p.sinV * p.sinV, 0.0));
    p.vPerp = V - T * p.sinV;
    p.vPerpLength2 = dot(p.vPerp, p.vPerp);
    p.f0 = (ior - 1.0) / (ior + 1.0);
    p.f0 *= p.f0;
    p.kTT = 1.0 / (0.2739726 + s * s);
    p.normTT = 0.945 * sqrt(p.kTT / (2.0 * lookdevPi));
    p.kTRT = 1.0 / (0.05882353 + s * s);
    p.normTRT = 0.758 * sqrt(p.kTRT / (2.0 * lookdevPi));
    p.bTT = 0.5 * B;
    p.sigmaB = sqrt(B * B + 2.0 * p.bTT * p.bTT);
    return p;
}

struct HairLobeSums {
    vec3 narrow;
    vec3 wide;
    float sinThetaH;
    float cosThetaI;
};

// The three lobes for light L; the wide sums, which only light scattered through other hairs
// reaches, only when scattered.
HairLobeSums hairLobePair(vec3 T, vec3 L, vec3 V, HairLobes lobes, HairPointLobes p,
                          bool scattered, float spread2) {
    float B = lobes.shape.x;
    float shift = lobes.shape.z;
    float ior = lobes.shape.w;
    float sinL = clamp(dot(T, L), -1.0, 1.0);
    float cosThetaI = sqrt(max(1.0 - sinL * sinL, 0.0));
    // cos of half the difference of the longitudinal angles, from their sines and cosines:
    // cos(d / 2) = sqrt((1 + cos d) / 2) for d in [0, pi].
    float cosDifference = p.cosThetaO * cosThetaI + p.sinV * sinL;
    float cosThetaD = max(sqrt(clamp(0.5 + 0.5 * cosDifference, 0.0, 1.0)), 0.05);
    vec3 lPerp = L - T * sinL;
    float cosPhi = dot(lPerp, p.vPerp) / sqrt(max(dot(lPerp, lPerp) * p.vPerpLength2, 1e-8));
    float cosHalfPhi = sqrt(clamp(0.5 + 0.5 * cosPhi, 0.0, 1.0));
    float sinThetaH = 0.5 * (sinL + p.sinV);

    vec3 r = vec3(0.25 * cosHalfPhi
                  * fresnelDielectric(p.f0, sqrt(clamp(0.5 + 0.5 * dot(V, L), 0.0, 1.0))))
             * tuned(frame.tune2.z, 0.89) * lobes.weightR;

    float sinThetaD = sqrt(max(1.0 - cosThetaD * cosThetaD, 0.0));
    float nPrime = sqrt(max(ior * ior - sinThetaD * sinThetaD, 1.0)) / cosThetaD;
    float a = 1.0 / nPrime;
    float h = cosHalfPhi * (1.0 + a * (0.6 - 0.8 * cosPhi));
    float f = fresnelDielectric(p.f0, cosThetaD * sqrt(clamp(1.0 - h * h, 0.0, 1.0)));
    vec3 transTT = exp2(p.log2Colour * (2.0 * sqrt(max(1.0 - h * h * a * a, 0.0)) / cosThetaD));
    float nTT = p.normTT * exp(p.kTT * (-cosPhi - 1.0));
    vec3 tt = transTT * nTT * (1.0 - f) * (1.0 - f) * tuned(frame.tune3.z, 0.52) * lobes.weightTT;

    float f2 = fresnelDielectric(p.f0, 0.5 * cosThetaD);
    vec3 transTRT = exp2(p.log2Colour * (3.5 / cosThetaD));
    float nTRT = p.normTRT * exp(p.kTRT * (cosPhi - 1.0));
    vec3 trt = transTRT * nTRT * f2 * (1.0 - f2) * (1.0 - f2) * tuned(frame.tune3.w, 0.82)
               * lobes.weightTRT;

    float xR = sinThetaH - shift;
    float xTT = sinThetaH + 0.5 * shift;
    float xTRT = sinThetaH + 1.5 * shift;
    HairLobeSums sums;
    sums.narrow = r * gaussianLobe(B, xR) + tt * gaussianLobe(0.5 * B, xTT)
                  + trt * gaussianLobe(2.0 * B, xTRT);
    sums.wide = vec3(0.0);
    if (scattered)
        sums.wide = r * gaussianLobe(sqrt(B * B + spread2), xR)
                    + tt * gaussianLobe(sqrt(0.25 * B * B + spread2), xTT)
                    + trt * gaussianLobe(sqrt(4.0 * B * B + spread2), xTRT);
    sums.sinThetaH = sinThetaH;
    sums.cosThetaI = cosThetaI;
    return sums;
}

// One light behind a count c of hairs.
vec3 hairShadeLight(vec3 T, vec3 L, vec3 V, HairLobes lobes, HairPointLobes p, float c) {
    float shift = lobes.shape.z;
    float direct = exp(-c);
    float spread2 = c * p.bTT * p.bTT;
    bool scattered = c > 0.05;
    HairLobeSums sums = hairLobePair(T, L, V, lobes, p, scattered, spread2);
    float xBack = sums.sinThetaH + 2.0 * shift;
    vec3 result = (sums.narrow + p.back * 0.7 * gaussianLobe(p.sigmaB, xBack)) * direct;
    if (scattered)
        result += exp2(p.log2Forward * c) * tuned(frame.tune2.x, 0.053) * lobes.multiple
                  * (sums.wide
                     + p.back * 0.7 * lookdevPi
                           * gaussianLobe(sqrt(p.sigmaB * p.sigmaB + spread2), xBack));
    float around = 1.0 - sums.cosThetaI * p.cosThetaO;
    return result * sums.cosThetaI
           + p.backAlbedo * tuned(frame.tune3.x, 0.17) * lobes.multiple * around * around
                 * exp2(p.log2Forward * (0.5 * c));
}

struct HairFibre {
    vec3 colour;
    HairLobes lobes;
};

HairFibre hairFibre(HairPoint hp) {
    HairFibre fibre;
    fibre.lobes.shape = vec4(frame.dye.w, frame.mat1.x, frame.mat1.z, frame.mat1.y);
    fibre.lobes.weightTT = frame.specTT.xyz;
    fibre.lobes.weightTRT = frame.specTRT.xyz;
    fibre.lobes.multiple = frame.mat1.w;

    float i = clamp(hp.pigment.z, 0.0, 1.0);
    vec3 tint = vec3(1.0);
    vec3 specularTint = vec3(1.0);
    if (i > 0.0) {
        vec3 up = normalize(hp.rootNormal);
        vec3 leaned = up - hp.T * 0.5 * dot(up, hp.T);
        leaned = dot(leaned, leaned) <= 1e-8 ? up : normalize(leaned);
        tint = hueRotated(frame.iridescence.xyz,
                          frame.iridescence.w * (1.0 - abs(dot(hp.V, leaned))));
        specularTint = mix(vec3(1.0), tint, i);
    }
    fibre.lobes.weightR = frame.specR.xyz * specularTint;

    // The colour mode's fibre colour from an RGB colour (the strand's in RGB mode, else the
    // iridescent tint mixed in by i) is one evaluation: a CPU rasteriser runs both sides of
    // a branch, so two would cost twice.
    bool rgbMode = frame.mat0.w > 0.5 && frame.mat0.w < 1.5;
    vec3 fromRgb = fibreColour(
        absorptionFromColour(rgbMode ? mix(hp.rgb, tint, i) : tint, frame.rgbLook.x), vec3(1.0));
    bool strandPigment = frame.mat0.w < 0.5;
    float m = strandPigment ? hp.pigment.x : frame.mat0.x + frame.mat0.z * (2.0 * hp.random - 1.0);
    m = clamp(m, 0.0, 1.0);
    float redness = clamp(strandPigment ? hp.pigment.y : frame.mat0.y, 0.0, 1.0);
    float amount = frame.tune.w > 0.5 ? pow(m, frame.tune.w) : m * m;
    vec3 sigma = mix(vec3(0.419, 0.697, 1.37), vec3(0.187, 0.4, 1.05), redness)
                 * tuned(frame.tune.x, 6.6) * amount;
    vec3 colour = fibreColour(sigma, frame.dye.xyz);
    if (i > 0.0)
        colour = mix(colour, fromRgb, i);
    if (rgbMode)
        colour = fromRgb;
    colour = clamp(colour, vec3(0.0001), vec3(1.0));

    float w = clamp(hp.pigment.w, 0.0, 1.0);
    if (w > 0.0) {
        colour = clamp(pow(colour, vec3(1.0 + frame.wet.x * w)), vec3(0.0001), vec3(1.0));
        fibre.lobes.weightR *= 1.0 + frame.wet.y * w;
        fibre.lobes.shape.x *= 1.0 + (frame.wet.z - 1.0) * w;
    }
    fibre.colour = colour;
    return fibre;
}

// The colour a mass of fibres of this single-pass colour shows, as visibleHairColor gives it.
vec3 visibleFibreColour(vec3 colour) {
    vec3 sigma = max(-log(colour), vec3(0.0));
    return exp(-3.52 * pow(sigma, vec3(0.79))) * 0.97 + 0.03;
}

// The shaded colour of a hair point: lightCounts are the deep opacity counts of the three
// lights (0 where a light is not mapped), skyCount the sky map's.
//
// A feather's colour channel is the colour its vane shows: the barbules close the vane into a
// pigmented sheet. Through the hair lobes one layer of fibres shows about a third of a hair
// colour, the rest coming from light scattered through more hair, while the white R highlight
// keeps its whole weight, so a feather coat read grey-white. A feather point keeps the R
// highlight alone and is lit diffusely in its visible colour.
vec3 hairShade(HairPoint hp, vec3 lightCounts, bvec3 mapped, float skyCount, float rotation) {
    vec3 facing = hp.V - hp.T * dot(hp.V, hp.T);
    facing = length(facing) <= 0.0001 ? normalize(hairAcrossFallback(hp.T))
                                      : normalize(facing);
    vec3 across = cross(hp.T, facing);
    float side = clamp(hp.side, -1.0, 1.0);
    vec3 N = normalize(facing * sqrt(1.0 - side * side) + across * side);
    HairFibre fibre = hairFibre(hp);
    bool feather = hp.feather > 0.5;
    float hairShare = feather ? 0.0 : 1.0;
    fibre.lobes.weightTT *= hairShare;
    fibre.lobes.weightTRT *= hairShare;
    fibre.lobes.multiple *= hairShare;
    vec3 vane = visibleFibreColour(fibre.colour) * (1.0 - hairShare);
    vec3 rootNormal = normalize(hp.rootNormal);
    float hairsPerCount = tuned(frame.tune.z, 1.21);

    HairPointLobes pointLobes = hairPointLobes(hp.T, hp.V, fibre.colour, fibre.lobes);
    HairShadowTaps taps;
    if (any(mapped))
        taps = hairShadowTaps(rotation);

    // A light a point cannot see adds nothing.
    vec3 result = vec3(0.0);
    vec3 diffuseLight = vec3(0.0);
    vec3 vaneLight = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        if (frame.lightColor[i].w < 0.5)
            continue;
        vec3 L = normalize(frame.lightDir[i].xyz);
        float visibility = mapped[i] ? hairSurfaceShadow(i, hp.P, taps)
                                     : smoothstep(-0.3, 0.2, dot(rootNormal, L));
        float c = shadowCount(lightCounts[i] * frame.domParams.y, hairsPerCount);
        if (visibility > 0.0)
            result += hairShadeLight(hp.T, L, hp.V, fibre.lobes, pointLobes, c)
                      * frame.lightColor[i].xyz * visibility;
        float tl = dot(hp.T, L);
        vec3 crossLight = frame.lightColor[i].xyz * sqrt(max(0.0, 1.0 - tl * tl)) * exp(-c);
        diffuseLight += crossLight;
        vaneLight += crossLight * visibility;
    }

    float aoCount = skyCount * frame.domParams2.z;
    for (int j = 0; j < 8; ++j) {
        if (frame.envDir[j].w < 0.5)
            continue;
        vec3 L = normalize(frame.envDir[j].xyz);
        float visibility = smoothstep(-0.3, 0.2, dot(rootNormal, L));
        if (visibility <= 0.0)
            continue;
        float count = aoCount * (0.5 + 0.5 * L.y);
        float c = shadowCount(count * frame.domParams.y, hairsPerCount);
        result += hairShadeLight(hp.T, L, hp.V, fibre.lobes, pointLobes, c)
                  * frame.envColor[j].xyz * frame.env.x * visibility;
        float tl = dot(hp.T, L);
        vaneLight += frame.envColor[j].xyz * frame.env.x * visibility
                     * sqrt(max(0.0, 1.0 - tl * tl)) * exp(-c);
    }

    vec3 ambientColour = feather ? vane : pow(fibre.colour, vec3(1.5));
    float ambientShare = feather ? 1.0 : 0.5 + 0.5 * fibre.lobes.multiple;
    result += shIrradiance(N) * ambientColour * ambientShare
              * (tuned(frame.tune4.x, 0.063) / lookdevPi)
              * exp(-aoCount * tuned(frame.tune4.y, 0.29));
    result += vane * vaneLight / lookdevPi;

    if (frame.specR.w > 0.0)
        result += fibre.colour * frame.specR.w * diffuseLight / lookdevPi;
    return result;
}
