// The surface lighting model: metal/roughness GGX with energy compensation, pre-integrated or
// screen-space skin with transmission, and the procedural eye, shadowed by hair and surfaces.
// Needs the Frame (first 1424 bytes), ViewBlock and Material blocks, pcg3d.glsl,
// lookdev_common.glsl, hair_across.glsl, surface_bindings.glsl and surface_cutaway.glsl.
struct SurfaceInput {
    vec3 position;
    vec3 normal;
    vec4 tangent;
    vec2 uv;
    vec2 extra;
    vec2 fragCoord;
};

struct SurfaceLighting {
    vec3 diffuse;     // lit diffuse light before the diffuse colour
    vec3 transmitted; // light through thin parts
    vec3 specular;
    vec3 diffuseColour;
    vec3 kd;
    float ao;
    float cavity;
    float firstShadow;
    float firstTransmittance;
    float texturing;
    float scatterWidth; // alpha of the irradiance image, 0 without screen scattering
    vec3 N;
    vec3 Ng;
    float band;
    bool eye;
    bool screenScatter;
};

vec3 towardsViewer(vec3 n, vec3 v) {
    float d = dot(n, v);
    return d < 0.001 ? normalize(n - v * (d - 0.001)) : n;
}

float valueNoise(vec2 p) {
    vec2 cell = floor(p);
    vec2 f = p - cell;
    vec2 w = f * f * (3.0 - 2.0 * f);
    ivec2 c = ivec2(cell) + 65536;
    float a = pcg3dUniform(uvec3(uvec2(c), 17u)).x;
    float b = pcg3dUniform(uvec3(uvec2(c + ivec2(1, 0)), 17u)).x;
    float d = pcg3dUniform(uvec3(uvec2(c + ivec2(0, 1)), 17u)).x;
    float e = pcg3dUniform(uvec3(uvec2(c + ivec2(1, 1)), 17u)).x;
    return mix(mix(a, b, w.x), mix(d, e, w.x), w.y);
}

vec3 irisPattern(float angle, float r) {
    float detail = material.irisColor.w;
    float pupil = material.eyeUp.w;
    float fibres = 0.6 * valueNoise(vec2(14.0 * angle, 6.0 * r))
                   + 0.4 * valueNoise(vec2(40.0 * angle + 7.0, 18.0 * r));
    float rings = 0.5 + 0.5 * sin(28.0 * r + 3.0 * valueNoise(vec2(3.0 * angle, 1.0)));
    float tone = mix(1.0, 0.55 + 0.9 * fibres + 0.25 * rings, detail);
    float collar = (r - 0.45) / 0.08;
    return material.irisColor.xyz * tone * (1.0 + 0.35 * detail * exp(-collar * collar))
           * smoothstep(1.0, 1.0 - max(material.eyeParams.y, 0.01), r)
           * smoothstep(pupil, 1.12 * pupil, r);
}

// Moves uvw along dir onto the unit cube when it lies outside; false when the ray misses it.
bool enterUnitCube(inout vec3 uvw, vec3 dir) {
    float enter = 0.0;
    float leave = 1e30;
    for (int axis = 0; axis < 3; ++axis) {
        if (abs(dir[axis]) < 1e-12) {
            if (uvw[axis] < 0.0 || uvw[axis] > 1.0)
                return false;
            continue;
        }
        float a = (0.0 - uvw[axis]) / dir[axis];
        float b = (1.0 - uvw[axis]) / dir[axis];
        enter = max(enter, min(a, b));
        leave = min(leave, max(a, b));
    }
    if (enter > leave)
        return false;
    uvw = clamp(uvw + dir * enter, vec3(0.0), vec3(1.0));
    return true;
}

// Hairs between the surface point and light map j (3 the sky).
float surfaceHairCount(int j, vec3 position) {
    if (frame.voxelLo.w > 0.5) {
        vec3 toward = j == 3 ? frame.voxelParams.yzw : normalize(frame.lightDir[j].xyz);
        vec3 uvw = (position + toward * frame.voxelScale.w - frame.voxelLo.xyz)
                   * frame.voxelScale.xyz;
        // The grid holds all the hair: a point outside it is shadowed by what its ray to the
        // light crosses from where it enters the grid.
        if (!enterUnitCube(uvw, toward * frame.voxelScale.xyz))
            return 0.0;
        return hairVolumeValue(j, uvw) * 2.546;
    }
    vec2 uv = projectToMap(frame.domViewProj[j], position);
    if (!insideUnit(uv))
        return 0.0;
    float front = domFrontDepth(j, uv);
    if (front <= 0.0)
        return 0.0;
    float d = dot(position, frame.domAxis[j].xyz) - frame.domAxis[j].w - front
              - frame.domParams.z;
    return countFromLayers(d, frame.domParams.x, domLayerCounts(j, uv));
}

float surfaceShadow(int k, vec3 position, vec3 ng, vec3 L, float rotation) {
    if (frame.shadowParams.w < 0.5)
        return 1.0;
    float cosine = clamp(dot(ng, L), 0.0, 1.0);
    float tanTheta = sqrt(1.0 - cosine * cosine) / max(cosine, 0.05);
    vec3 moved = position + ng * 1.5 * frame.shadowParams.x * (1.0 - cosine);
    vec2 uv = projectToMap(frame.shadowViewProj[k], moved);
    if (!insideUnit(uv))
        return 1.0;
    float radius = frame.shadowParams.y;
    float bias = frame.shadowParams.x * (1.0 + (1.0 + radius) * min(tanTheta, 6.0));
    float receiver = dot(moved, frame.shadowAxis[k].xyz) - frame.shadowAxis[k].w - bias;
    float lit = 0.0;
    for (int j = 0; j < 12; ++j) {
        float r = sqrt((float(j) + 0.5) / 12.0) * radius;
        float a = float(j) * 2.399963 + rotation;
        float stored = shadowMapDepth(k, uv + vec2(cos(a), sin(a)) * r / frame.shadowParams.z);
        if (stored <= 0.0 || receiver <= stored)
            lit += 1.0;
    }
    return mix(1.0, lit / 12.0, smoothstep(0.0, 0.08, cosine));
}

float thicknessTowardLight(int k, vec3 position, vec3 ng, vec3 n, vec3 L) {
    if (frame.shadowParams.w < 0.5)
        return 1000.0;
    float texel = frame.shadowParams.x;
    vec3 inside = position - ng * texel;
    vec2 uv = projectToMap(frame.shadowViewProj[k], inside);
    if (!insideUnit(uv))
        return 1000.0;
    float front = shadowMapDepth(k, uv);
    if (front <= 0.0)
        return 1000.0;
    float c = abs(dot(n, L));
    float slope = sqrt(1.0 - c * c) / max(c, 0.05);
    return max(0.0, dot(inside, frame.shadowAxis[k].xyz) - frame.shadowAxis[k].w - front)
           + 0.5 * texel * min(slope, 6.0);
}

vec3 ggxLobe(vec3 n, vec3 l, vec3 v, float roughness, vec3 f0) {
    float a = max(roughness * roughness, 0.001);
    float a2 = a * a;
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 0.001);
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (lookdevPi * dd * dd);
    float vis = 0.5 / max(nl * sqrt(nv * nv * (1.0 - a2) + a2) + nv * sqrt(nl * nl * (1.0 - a2) + a2),
                          1e-5);
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - clamp(dot(v, h), 0.0, 1.0), 5.0);
    vec2 ab = texture(sampler2D(brdfLut, sLinear), vec2(nv, roughness)).xy;
    float E = max(ab.x + ab.y, 0.001);
    return F * D * vis * (1.0 + f0 * (1.0 / E - 1.0)) * nl;
}

vec3 environmentReflection(vec3 n, vec3 v, float roughness, vec3 f0, out vec3 specularAlbedo) {
    vec3 r = rotateAboutVertical(reflect(-v, n), frame.env.y);
    vec3 radiance = textureLod(sampler2D(envPrefiltered, sMipClamp), latLongUv(r), roughness * 5.0)
                        .rgb
                    * frame.env.x;
    vec2 ab = texture(sampler2D(brdfLut, sLinear), vec2(max(dot(n, v), 0.001), roughness)).xy;
    vec3 single = f0 * ab.x + ab.y;
    float E = ab.x + ab.y;
    vec3 favg = f0 + (1.0 - f0) / 21.0;
    vec3 multiple = single * favg / (1.0 - favg * (1.0 - E));
    specularAlbedo = single;
    return radiance * (single + multiple * (1.0 - E));
}

// Albedo maps hold sRGB bytes in a plain texture, decoded here: an sRGB texture format was
// sampled undecoded on the OpenGL back end, which drew the baked cards pale.
vec3 srgbDecoded(vec3 c) {
    return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
}

SurfaceLighting surfaceLighting(SurfaceInput s) {
    SurfaceLighting o;
    vec2 uv = vec2(s.uv.x, 1.0 - s.uv.y);
    float texFlags = material.flags.y;
    bool hasAlbedo = frameFlag(texFlags, 1.0);
    vec4 albedoTexel = hasAlbedo ? texture(sampler2D(albedoMap, sMipRepeat), uv) : vec4(1.0);
    if (surfaceCutAway(albedoTexel.a, uv))
        discard;

    vec3 P = s.position;
    vec3 V = viewBlock.view.w > 0.5 ? normalize(viewBlock.view.xyz)
                                    : normalize(viewBlock.view.xyz - P);
    vec3 face = normalize(cross(dFdx(P), dFdy(P)));
    if (dot(face, V) < 0.0)
        face = -face;
    vec3 ng = normalize(s.normal);
    if (dot(ng, face) < 0.0)
        ng = -ng;
    ng = towardsViewer(ng, V);

    vec3 T = s.tangent.xyz - ng * dot(ng, s.tangent.xyz);
    T = dot(T, T) > 1e-12 ? normalize(T) : normalize(hairAcrossFallback(ng));
    vec3 B = cross(ng, T) * (s.tangent.w < 0.0 ? -1.0 : 1.0);
    bool hasNormal = frameFlag(texFlags, 2.0);
    bool hasDetail = frameFlag(texFlags, 64.0) && material.flags.z > 0.0;
    vec3 nm = hasNormal ? texture(sampler2D(normalMap, sMipRepeat), uv).xyz * 2.0 - 1.0
                        : vec3(0.0, 0.0, 1.0);
    nm.xy *= material.params.w;
    if (hasDetail)
        nm.xy += (texture(sampler2D(detailMap, sMipRepeat), uv * material.flags.z).xy * 2.0 - 1.0)
                 * material.flags.w;
    vec3 N = (hasNormal || hasDetail) ? towardsViewer(normalize(T * nm.x + B * nm.y
                                                                + ng * max(nm.z, 0.1)),
                                                      V)
                                      : ng;

    vec4 mask = texture(sampler2D(maskMap, sMipRepeat), uv);
    vec3 albedo = material.base.xyz * (hasAlbedo ? srgbDecoded(albedoTexel.rgb) : vec3(1.0));
    float roughness = material.base.w * (frameFlag(texFlags, 4.0) ? mask.r : 1.0);
    float metallic = material.params.x * (frameFlag(texFlags, 8.0) ? mask.g : 1.0);
    float occlusion = mix(1.0, (frameFlag(texFlags, 16.0) ? mask.b : 1.0) * s.extra.x,
                          material.params.z);
    o.cavity = frameFlag(texFlags, 32.0)
                   ? mix(1.0, clamp(mask.a * material.skin2.z, 0.0, 1.0), material.skin.w)
                   : 1.0;

    float kind = floor(material.flags.x + 0.5);
    bool skin = kind == 1.0;
    o.eye = kind == 2.0;
    float scatterMix = skin ? material.skin2.y : 0.0;
    o.screenScatter = skin && material.skin3.x > 0.5 && scatterMix > 0.0;
    o.texturing = clamp(material.skin2.w, 0.0, 1.0);
    o.scatterWidth = o.screenScatter ? max(material.skin.x, 0.01) * scatterMix : 0.0;
    float roughness2 = material.skin.y;
    float lobe2 = skin ? material.skin.z : 0.0;
    float curvature = s.extra.y * 0.1 / max(material.skin.x, 0.05);
    vec3 nR = N;
    vec3 nG = N;
    if (skin && !o.screenScatter) {
        nR = normalize(mix(ng, N, 0.25));
        nG = normalize(mix(ng, N, 0.6));
    }

    vec3 diffuseNormal = N;
    float darken = 1.0;
    float eyeOcclusion = 1.0;
    vec3 refractNormal = N;
    bool cornea = false;
    if (o.eye) {
        vec3 F = normalize(material.eyeForward.xyz);
        vec3 U = normalize(material.eyeUp.xyz);
        vec3 S = normalize(cross(U, F));
        float R = material.eyeCenter.w;
        vec3 rel = (P - material.eyeCenter.xyz) / R;
        vec2 xy = vec2(dot(rel, S), dot(rel, U));
        float irisRadius = material.eyeForward.w;
        N = ng;
        cornea = length(xy) < irisRadius && dot(rel, F) > 0.0;
        refractNormal = ng;
        if (cornea) {
            vec3 ray = refract(-V, ng, 1.0 / material.eyeParams.x);
            float along = dot(ray, F);
            float travel = abs(along) > 1e-5 ? (0.84 - dot(rel, F)) / along : 0.0;
            vec3 hit = rel + ray * travel;
            vec2 hitXy = vec2(dot(hit, S), dot(hit, U)) / irisRadius;
            float r = length(hitXy);
            if (r < 1.0) {
                albedo = irisPattern(atan(hitXy.y, hitXy.x), r);
                vec3 radial = r > 1e-5 ? normalize(S * hitXy.x + U * hitXy.y) : vec3(0.0);
                diffuseNormal = normalize(F - 0.45 * radial);
                darken = smoothstep(material.eyeUp.w, 1.12 * material.eyeUp.w, r);
            } else {
                albedo = material.scleraColor.xyz;
            }
        } else {
            float back = clamp((length(xy) - irisRadius) / (1.0 - irisRadius), 0.0, 1.0);
            float a = valueNoise(xy * 18.0);
            float b = valueNoise(xy * 37.0 + 5.0);
            float veins = pow(1.0 - abs(2.0 * a - 1.0), 6.0) * (0.5 + 0.5 * b)
                          * material.scleraColor.w;
            albedo = mix(material.scleraColor.xyz * mix(1.0, 0.85, 0.6 * back),
                         vec3(0.6, 0.12, 0.1), clamp(veins, 0.0, 0.5));
        }
        metallic = 0.0;
        eyeOcclusion = pow(max(s.extra.x, 0.001), material.eyeParams.w);
        if (!cornea)
            diffuseNormal = N;
    }
    float nDotV = max(dot(N, V), 0.001);
    vec3 f0 = mix(vec3(0.08 * material.params.y), albedo, metallic);
    if (o.eye)
        f0 = vec3(0.08 * material.params.y);
    o.diffuseColour = albedo * (1.0 - metallic);

    float rotation = pcg3dUniform(uvec3(uvec2(s.fragCoord), uint(frame.eye.w))).x * 2.0 * lookdevPi;
    vec3 lookup = P + ng * 2.0 * frame.domParams2.x;
    bool shadows = frameFlag(frame.specTRT.w, 2.0);
    float skyCount = frameFlag(frame.specTRT.w, 4.0) ? surfaceHairCount(3, lookup) * frame.domParams2.z
                                                     : 0.0;
    float hairAo = exp(-0.5 * skyCount);

    o.diffuse = vec3(0.0);
    o.transmitted = vec3(0.0);
    vec3 directSpecular = vec3(0.0);
    o.firstShadow = 1.0;
    o.firstTransmittance = 0.0;
    for (int i = 0; i < 3; ++i) {
        if (frame.lightColor[i].w < 0.5)
            continue;
        vec3 L = normalize(frame.lightDir[i].xyz);
        vec3 light = frame.lightColor[i].xyz;
        bool shadowed = shadows && frame.lightDir[i].w > 0.5;
        float shadow = shadowed ? exp(-surfaceHairCount(i, lookup) * frame.domParams.y)
                                      * surfaceShadow(i, P, ng, L, rotation)
                                : 1.0;
        vec3 d;
        float diffuseShadow = shadow;
        float transmittanceFirst = 0.0;
        if (o.eye) {
            vec3 lIn = cornea ? -refract(-L, ng, 1.0 / material.eyeParams.x) : L;
            d = vec3(max(dot(diffuseNormal, lIn), 0.0) / lookdevPi * darken);
        } else if (skin && o.screenScatter) {
            d = vec3(max(dot(N, L), 0.0) / lookdevPi);
        } else if (skin) {
            float c = clamp(curvature, 0.0, 1.0);
            vec3 lut = vec3(texture(sampler2D(skinLut, sLinear), vec2(dot(nR, L) * 0.5 + 0.5, c)).r,
                            texture(sampler2D(skinLut, sLinear), vec2(dot(nG, L) * 0.5 + 0.5, c)).g,
                            texture(sampler2D(skinLut, sLinear), vec2(dot(N, L) * 0.5 + 0.5, c)).b);
            d = mix(vec3(max(dot(N, L), 0.0)), lut, scatterMix) / lookdevPi;
        } else {
            d = vec3(max(dot(N, L), 0.0) / lookdevPi);
        }
        if (skin) {
            float thickness = shadowed ? thicknessTowardLight(i, P, ng, N, L) : 1000.0;
            vec3 transmittance = exp(-thickness
                                     / max(material.skin3.yzw * max(material.skin.x, 0.01),
                                           vec3(0.0001)));
            transmittanceFirst = transmittance.r;
            if (!o.screenScatter && shadowed)
                diffuseShadow = max(diffuseShadow, transmittance.g * scatterMix);
            if (material.skin2.x > 0.0)
                o.transmitted += light * transmittance * clamp(0.3 - dot(ng, L), 0.0, 1.0)
                                 * material.skin2.x * scatterMix / lookdevPi;
        }
        o.diffuse += d * light * diffuseShadow;
        if (dot(N, L) > 0.0) {
            vec3 spec = ggxLobe(N, L, V, roughness, f0);
            if (lobe2 > 0.0)
                spec = mix(spec, ggxLobe(N, L, V, roughness2, f0), lobe2);
            directSpecular += spec * light * shadow;
        }
        if (i == 0) {
            o.firstShadow = shadow;
            o.firstTransmittance = transmittanceFirst;
        }
    }

    o.ao = hairAo * occlusion * eyeOcclusion;
    vec3 irradiance;
    if (skin)
        irradiance = vec3(shIrradiance(nR).r, shIrradiance(nG).g, shIrradiance(N).b);
    else if (o.eye)
        irradiance = shIrradiance(diffuseNormal) * darken;
    else
        irradiance = shIrradiance(N);
    o.diffuse += irradiance * o.ao / lookdevPi;

    float specularOcclusion = clamp(pow(nDotV + o.ao, exp2(-16.0 * roughness - 1.0)) - 1.0 + o.ao,
                                    0.0, 1.0)
                              * o.cavity;
    vec3 specularAlbedo;
    vec3 reflection = environmentReflection(N, V, roughness, f0, specularAlbedo);
    if (lobe2 > 0.0) {
        vec3 albedo2;
        reflection = mix(reflection, environmentReflection(N, V, roughness2, f0, albedo2), lobe2);
        specularAlbedo = mix(specularAlbedo, albedo2, lobe2);
    }
    o.specular = directSpecular * o.cavity + reflection * specularOcclusion;
    o.kd = (1.0 - specularAlbedo) * (1.0 - metallic);
    o.N = N;
    o.Ng = ng;
    o.band = o.eye ? material.eyeParams.z * smoothstep(0.2, 0.45, s.extra.x)
                         * (1.0 - smoothstep(0.55, 0.8, s.extra.x))
                   : 0.0;
    return o;
}
