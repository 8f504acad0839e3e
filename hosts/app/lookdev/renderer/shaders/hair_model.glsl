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
};

struct HairLobes {
    vec4 shape; // longitudinal width, azimuthal width, cuticle tilt, index of refraction
    vec3 weightR;
    vec3 weightTT;
    vec3 weightTRT;
    float multiple;
};

// The lit fraction of four golden-angle taps of shadow map k, turned by rotation.
float hairSurfaceShadow(int k, vec3 position, float rotation) {
    if (frame.shadowParams.w < 0.5)
        return 1.0;
    vec2 uv = projectToMap(frame.shadowViewProj[k], position);
    if (!insideUnit(uv))
        return 1.0;
    float receiver = dot(position, frame.shadowAxis[k].xyz) - frame.shadowAxis[k].w
                     - 2.5 * frame.shadowParams.x;
    float lit = 0.0;
    for (int j = 0; j < 4; ++j) {
        float radius = sqrt((float(j) + 0.5) / 4.0) * frame.shadowParams.y;
        float angle = float(j) * 2.399963 + rotation;
        vec2 tap = uv + vec2(cos(angle), sin(angle)) * radius / frame.shadowParams.z;
        float stored = shadowMapDepth(k, tap);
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

float fresnelDielectric(float f0, float c) {
    return f0 + (1.0 - f0) * pow(1.0 - clamp(c, 0.0, 1.0), 5.0);
}

struct HairLobeSums {
    vec3 narrow;
    vec3 wide;
    float sinThetaH;
    float cosThetaI;
    float cosThetaO;
};

HairLobeSums hairLobePair(vec3 T, vec3 L, vec3 V, vec3 colour, HairLobes lobes, float spread2) {
    float B = lobes.shape.x;
    float s = lobes.shape.y * tuned(frame.tune3.y, 1.24);
    float shift = lobes.shape.z;
    float ior = lobes.shape.w;
    float sinL = clamp(dot(T, L), -1.0, 1.0);
    float sinV = clamp(dot(T, V), -1.0, 1.0);
    float cosThetaD = max(cos(0.5 * abs(asin(sinV) - asin(sinL))), 0.05);
    vec3 lPerp = L - T * sinL;
    vec3 vPerp = V - T * sinV;
    float cosPhi = dot(lPerp, vPerp)
                   / sqrt(max(dot(lPerp, lPerp) * dot(vPerp, vPerp), 1e-8));
    float cosHalfPhi = sqrt(clamp(0.5 + 0.5 * cosPhi, 0.0, 1.0));
    float sinThetaH = 0.5 * (sinL + sinV);
    float f0 = (ior - 1.0) / (ior + 1.0);
    f0 *= f0;

    vec3 r = vec3(0.25 * cosHalfPhi
                  * fresnelDielectric(f0, sqrt(clamp(0.5 + 0.5 * dot(V, L), 0.0, 1.0))))
             * tuned(frame.tune2.z, 0.89) * lobes.weightR;

    float sinThetaD = sqrt(max(1.0 - cosThetaD * cosThetaD, 0.0));
    float nPrime = sqrt(max(ior * ior - sinThetaD * sinThetaD, 1.0)) / cosThetaD;
    float a = 1.0 / nPrime;
    float h = cosHalfPhi * (1.0 + a * (0.6 - 0.8 * cosPhi));
    float f = fresnelDielectric(f0, cosThetaD * sqrt(clamp(1.0 - h * h, 0.0, 1.0)));
    vec3 transTT = pow(colour, vec3(2.0 * sqrt(max(1.0 - h * h * a * a, 0.0)) / cosThetaD));
    float kTT = 1.0 / (0.2739726 + s * s);
    float nTT = 0.945 * sqrt(kTT / (2.0 * lookdevPi)) * exp(kTT * (-cosPhi - 1.0));
    vec3 tt = transTT * nTT * (1.0 - f) * (1.0 - f) * tuned(frame.tune3.z, 0.52) * lobes.weightTT;

    float f2 = fresnelDielectric(f0, 0.5 * cosThetaD);
    vec3 transTRT = pow(colour, vec3(3.5 / cosThetaD));
    float kTRT = 1.0 / (0.05882353 + s * s);
    float nTRT = 0.758 * sqrt(kTRT / (2.0 * lookdevPi)) * exp(kTRT * (cosPhi - 1.0));
    vec3 trt = transTRT * nTRT * f2 * (1.0 - f2) * (1.0 - f2) * tuned(frame.tune3.w, 0.82)
               * lobes.weightTRT;

    float xR = sinThetaH - shift;
    float xTT = sinThetaH + 0.5 * shift;
    float xTRT = sinThetaH + 1.5 * shift;
    HairLobeSums sums;
    sums.narrow = r * gaussianLobe(B, xR) + tt * gaussianLobe(0.5 * B, xTT)
                  + trt * gaussianLobe(2.0 * B, xTRT);
    sums.wide = r * gaussianLobe(sqrt(B * B + spread2), xR)
                + tt * gaussianLobe(sqrt(0.25 * B * B + spread2), xTT)
                + trt * gaussianLobe(sqrt(4.0 * B * B + spread2), xTRT);
    sums.sinThetaH = sinThetaH;
    sums.cosThetaI = sqrt(max(1.0 - sinL * sinL, 0.0));
    sums.cosThetaO = sqrt(max(1.0 - sinV * sinV, 0.0));
    return sums;
}

vec3 forwardAttenuation(vec3 colour) {
    return 0.04 + 0.86 * pow(colour, vec3(tuned(frame.tune2.y, 1.95)));
}

vec3 backwardAttenuation(vec3 colour) {
    return 0.02 + tuned(frame.tune2.w, 0.34) * pow(colour, vec3(0.85));
}

// One light behind a count c of hairs.
vec3 hairShadeLight(vec3 T, vec3 L, vec3 V, vec3 colour, HairLobes lobes, float c) {
    float B = lobes.shape.x;
    float shift = lobes.shape.z;
    vec3 af = forwardAttenuation(colour);
    vec3 ab = backwardAttenuation(colour);
    float direct = exp(-c);
    float bTT = 0.5 * B;
    float spread2 = c * bTT * bTT;
    vec3 af2 = min(af * af, vec3(0.95));
    vec3 backAlbedo = ab * af2 / (1.0 - af2);
    float sigmaB = sqrt(B * B + 2.0 * bTT * bTT);
    vec3 back = backAlbedo * (tuned(frame.tune.y, 0.22) * 2.0 / lookdevPi) * lobes.multiple;
    bool scattered = c > 0.05;
    HairLobeSums sums = hairLobePair(T, L, V, colour, lobes, scattered ? spread2 : 0.0);
    float xBack = sums.sinThetaH + 2.0 * shift;
    vec3 result = (sums.narrow + back * 0.7 * gaussianLobe(sigmaB, xBack)) * direct;
    if (scattered)
        result += pow(af, vec3(c)) * tuned(frame.tune2.x, 0.053) * lobes.multiple
                  * (sums.wide
                     + back * 0.7 * lookdevPi
                           * gaussianLobe(sqrt(sigmaB * sigmaB + spread2), xBack));
    float around = 1.0 - sums.cosThetaI * sums.cosThetaO;
    return result * sums.cosThetaI
           + backAlbedo * tuned(frame.tune3.x, 0.17) * lobes.multiple * around * around
                 * pow(af, vec3(0.5 * c));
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

    vec3 colour;
    if (frame.mat0.w > 0.5 && frame.mat0.w < 1.5) {
        colour = fibreColour(absorptionFromColour(mix(hp.rgb, tint, i), frame.rgbLook.x),
                             vec3(1.0));
    } else {
        bool strandPigment = frame.mat0.w < 0.5;
        float m = strandPigment
                      ? hp.pigment.x
                      : frame.mat0.x + frame.mat0.z * (2.0 * hp.random - 1.0);
        m = clamp(m, 0.0, 1.0);
        float redness = clamp(strandPigment ? hp.pigment.y : frame.mat0.y, 0.0, 1.0);
        float amount = frame.tune.w > 0.5 ? pow(m, frame.tune.w) : m * m;
        vec3 sigma = mix(vec3(0.419, 0.697, 1.37), vec3(0.187, 0.4, 1.05), redness)
                     * tuned(frame.tune.x, 6.6) * amount;
        colour = fibreColour(sigma, frame.dye.xyz);
        if (i > 0.0)
            colour = mix(colour,
                         fibreColour(absorptionFromColour(tint, frame.rgbLook.x), vec3(1.0)), i);
    }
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

// The shaded colour of a hair point: lightCounts are the deep opacity counts of the three
// lights (0 where a light is not mapped), skyCount the sky map's.
vec3 hairShade(HairPoint hp, vec3 lightCounts, bvec3 mapped, float skyCount, float rotation) {
    vec3 facing = hp.V - hp.T * dot(hp.V, hp.T);
    facing = length(facing) <= 0.0001 ? normalize(hairAcrossFallback(hp.T))
                                      : normalize(facing);
    vec3 across = cross(hp.T, facing);
    float side = clamp(hp.side, -1.0, 1.0);
    vec3 N = normalize(facing * sqrt(1.0 - side * side) + across * side);
    HairFibre fibre = hairFibre(hp);
    vec3 rootNormal = normalize(hp.rootNormal);
    float hairsPerCount = tuned(frame.tune.z, 1.21);

    vec3 result = vec3(0.0);
    vec3 diffuseLight = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        if (frame.lightColor[i].w < 0.5)
            continue;
        vec3 L = normalize(frame.lightDir[i].xyz);
        float visibility = mapped[i] ? hairSurfaceShadow(i, hp.P, rotation)
                                     : smoothstep(-0.3, 0.2, dot(rootNormal, L));
        float c = shadowCount(lightCounts[i] * frame.domParams.y, hairsPerCount);
        result += hairShadeLight(hp.T, L, hp.V, fibre.colour, fibre.lobes, c)
                  * frame.lightColor[i].xyz * visibility;
        float tl = dot(hp.T, L);
        diffuseLight += frame.lightColor[i].xyz * sqrt(max(0.0, 1.0 - tl * tl)) * exp(-c);
    }

    float aoCount = skyCount * frame.domParams2.z;
    for (int j = 0; j < 8; ++j) {
        if (frame.envDir[j].w < 0.5)
            continue;
        vec3 L = normalize(frame.envDir[j].xyz);
        float count = aoCount * (0.5 + 0.5 * L.y);
        float visibility = smoothstep(-0.3, 0.2, dot(rootNormal, L));
        float c = shadowCount(count * frame.domParams.y, hairsPerCount);
        result += hairShadeLight(hp.T, L, hp.V, fibre.colour, fibre.lobes, c)
                  * frame.envColor[j].xyz * frame.env.x * visibility;
    }

    result += shIrradiance(N) * pow(fibre.colour, vec3(1.5)) * (0.5 + 0.5 * fibre.lobes.multiple)
              * (tuned(frame.tune4.x, 0.063) / lookdevPi)
              * exp(-aoCount * tuned(frame.tune4.y, 0.29));

    if (frame.specR.w > 0.0)
        result += fibre.colour * frame.specR.w * diffuseLight / lookdevPi;
    return result;
}
