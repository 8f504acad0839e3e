#!/usr/bin/env python3
"""Recomputes the look-dev tables with numpy from their formulas and compares them with the
file the C++ builders wrote (tests/lookdevTablesDump.cpp): a list of named float32 arrays, each
a uint32 name length, the name, a uint32 value count and the values, little-endian.

Each derivation starts from the C++ input it derives from (the environment image for its
coefficients, lights and prefiltered level) once that input has been checked itself. Values
agree within a relative 1e-5 (absolute 1e-6 near 0); the detail lattice values exactly.

Usage: lookdev_tables.py <tables file>
"""

import math
import struct
import sys

import numpy as np

RTOL = 1e-5
ATOL = 1e-6

failures = []
checked = set()


def read_tables(path):
    tables = {}
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    while pos < len(data):
        (name_length,) = struct.unpack_from("<I", data, pos)
        pos += 4
        name = data[pos:pos + name_length].decode()
        pos += name_length
        (count,) = struct.unpack_from("<I", data, pos)
        pos += 4
        tables[name] = np.frombuffer(data, dtype="<f4", count=count, offset=pos).copy()
        pos += 4 * count
    return tables


def check(name, actual, expected, rtol=RTOL, atol=ATOL):
    checked.add(name)
    actual = np.asarray(actual, dtype=np.float64)
    expected = np.asarray(expected, dtype=np.float64)
    if actual.shape != expected.shape:
        failures.append(f"{name}: shape {actual.shape}, expected {expected.shape}")
        return
    error = np.abs(actual - expected)
    bad = ~(error <= atol + rtol * np.abs(expected))
    if bad.any():
        worst = np.unravel_index(np.argmax(np.where(bad, error, -1.0)), error.shape)
        failures.append(f"{name}: {int(bad.sum())} of {bad.size} values differ, worst at "
                        f"{tuple(int(i) for i in worst)}: {actual[worst]!r} against "
                        f"{expected[worst]!r}")
    else:
        print(f"{name}: {actual.size} values agree (largest difference {error.max():.3g})")


def check_exact(name, actual, expected):
    checked.add(name)
    actual = np.asarray(actual)
    expected = np.asarray(expected)
    if actual.shape != expected.shape or not np.array_equal(actual, expected):
        differing = "shapes differ" if actual.shape != expected.shape else \
            f"{int((actual != expected).sum())} values differ"
        failures.append(f"{name}: {differing}")
    else:
        print(f"{name}: {actual.size} values equal")


def f32(*values):
    """The values as the float32 inputs the C++ builders receive, widened again."""
    return np.array(values, dtype=np.float32).astype(np.float64)


# ---- environments ----

def angles_direction(azimuth, elevation):
    a = azimuth * math.pi / 180.0
    e = elevation * math.pi / 180.0
    v = np.array([math.cos(e) * math.sin(a), math.sin(e), math.cos(e) * math.cos(a)])
    return v / np.linalg.norm(v)


def cone(d, axis, angle, softness):
    c = np.clip(d @ axis, -1.0, 1.0)
    return 1.0 - np.clip((np.arccos(c) - angle) / max(softness, 0.0001), 0.0, 1.0)


def mix(a, b, t):
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    return a + (b - a) * t[:, None]


def radiance(kind, d):
    y = d[:, 1]
    upper = y >= 0.0
    below = np.minimum(-2.0 * y, 1.0)
    if kind == 1:
        k = cone(d, angles_direction(-50, 45), 0.25, 0.2)
        f = cone(d, angles_direction(70, 20), 0.15, 0.15)
        r = cone(d, angles_direction(175, 35), 0.3, 0.25)
        c = mix((0.08, 0.08, 0.085), (0.35, 0.35, 0.36), 0.5 * y + 0.5)
        c[:, 0] += 0.95 * 2.0 * f + 4.0 * k + 1.5 * r
        c[:, 1] += 0.95 * 2.0 * f + 4.0 * k + 1.5 * r
        c[:, 2] += 1.1 * 2.0 * f + 4.0 * k + 1.5 * r
        return c
    if kind == 2:
        sun = angles_direction(-40, 50)
        g = cone(d, sun, 0.02, 0.01)
        glow = cone(d, sun, 0.0, 0.6)
        sky = mix((0.8, 0.85, 0.95), (0.25, 0.45, 0.95), np.abs(y) ** 0.6) + \
            0.6 * glow[:, None] * np.array([1.0, 1.0, 0.6])
        ground = mix((0.5, 0.42, 0.33), (0.3, 0.26, 0.2), below)
        return np.where(upper[:, None], sky, ground) + 60.0 * g[:, None] * np.array([1, 1, 0.8])
    if kind == 3:
        sky = mix((0.7, 0.72, 0.76), (1.4, 1.42, 1.45), y)
        ground = mix((0.45, 0.45, 0.45), (0.25, 0.25, 0.25), below)
        return np.where(upper[:, None], sky, ground)
    if kind == 4:
        sun = angles_direction(130, 8)
        g = cone(d, sun, 0.025, 0.01)
        glow = cone(d, sun, 0.0, 0.9)
        sky = mix((0.95, 0.5, 0.3), (0.15, 0.15, 0.4), np.abs(y) ** 0.5)
        ground = mix((0.3, 0.2, 0.18), (0.12, 0.1, 0.1), below)
        return np.where(upper[:, None], sky, ground) + \
            (glow ** 2)[:, None] * np.array([1.5, 0.6, 0.2]) + \
            40.0 * g[:, None] * np.array([1.0, 0.5, 0.2])
    return np.zeros_like(d)


def texture_direction(u, v):
    theta = math.pi * v
    phi = 2.0 * math.pi * (u - 0.5)
    return np.stack([np.sin(theta) * np.sin(phi), np.cos(theta),
                     -np.sin(theta) * np.cos(phi)], axis=-1)


def pixel_directions(width, height):
    v, u = np.meshgrid((np.arange(height) + 0.5) / height, (np.arange(width) + 0.5) / width,
                       indexing="ij")
    return texture_direction(u, v).reshape(-1, 3)


def solid_angles(width, height):
    # math.sin: the same library sine as the C++ build, so the median cut's comparisons see
    # the same energies bit for bit.
    return [(2.0 * math.pi / width) * (math.pi / height) *
            math.sin(math.pi * (i + 0.5) / height) for i in range(height)]


def irradiance_coefficients(image, width, height):
    d = pixel_directions(width, height)
    x, y, z = d[:, 0], d[:, 1], d[:, 2]
    basis = np.stack([np.full_like(x, 0.282095), 0.488603 * y, 0.488603 * z, 0.488603 * x,
                      1.092548 * x * y, 1.092548 * y * z, 0.315392 * (3 * z * z - 1),
                      1.092548 * x * z, 0.546274 * (x * x - y * y)], axis=1)
    weights = np.repeat(solid_angles(width, height), width)
    L = (basis * weights[:, None]).T @ image.reshape(-1, 3).astype(np.float64)
    return np.stack([0.886227 * L[0] - 0.247708 * L[6], 1.023328 * L[1], 1.023328 * L[2],
                     1.023328 * L[3], 0.858086 * L[4], 0.858086 * L[5], 0.743125 * L[6],
                     0.858086 * L[7], 0.429043 * L[8]])


def median_cut_lights(image, width, height, count):
    rgb = image.reshape(height, width, 3)
    angles = solid_angles(width, height)
    energy = [[angles[i] * (0.2126 * float(rgb[i, j, 0]) + 0.7152 * float(rgb[i, j, 1]) +
                            0.0722 * float(rgb[i, j, 2])) for j in range(width)]
              for i in range(height)]

    def total(x0, x1, y0, y1):
        s = 0.0
        for i in range(y0, y1):
            for j in range(x0, x1):
                s += energy[i][j]
        return s

    def split_line(begin, end, half, line_energy):
        running = 0.0
        for line in range(begin, end - 1):
            running += line_energy(line)
            if running >= half:
                return min(max(line + 1, begin + 1), end - 1)
        return end - 1

    regions = [[0, width, 0, height, total(0, width, 0, height)]]
    while count > 1 and len(regions) < count:
        best = None
        for index, (x0, x1, y0, y1, e) in enumerate(regions):
            if (x1 - x0 > 1 or y1 - y0 > 1) and (best is None or e > regions[best][4]):
                best = index
        if best is None:
            break
        x0, x1, y0, y1, e = regions[best]
        stretch = math.sin(math.pi * (y0 + y1) / 2.0 / height)
        if ((x1 - x0) * stretch >= (y1 - y0) and x1 - x0 > 1) or y1 - y0 < 2:
            s = split_line(x0, x1, e * 0.5, lambda c: total(c, c + 1, y0, y1))
            first, second = [x0, s, y0, y1], [s, x1, y0, y1]
        else:
            s = split_line(y0, y1, e * 0.5, lambda r: total(x0, x1, r, r + 1))
            first, second = [x0, x1, y0, s], [x0, x1, s, y1]
        regions[best] = first + [total(*first)]
        regions.append(second + [total(*second)])

    directions = pixel_directions(width, height).reshape(height, width, 3)
    lights = []
    for x0, x1, y0, y1, _ in regions:
        e = np.array([[energy[i][j] for j in range(x0, x1)] for i in range(y0, y1)])
        direction = (directions[y0:y1, x0:x1] * e[:, :, None]).sum(axis=(0, 1))
        weights = np.array(angles[y0:y1])[:, None, None]
        summed = (rgb[y0:y1, x0:x1].astype(np.float64) * weights).sum(axis=(0, 1))
        lum = 0.2126 * summed[0] + 0.7152 * summed[1] + 0.0722 * summed[2]
        length = np.linalg.norm(direction)
        if length == 0.0 or not lum > 0.0:
            continue
        lights.append(np.concatenate([direction / length, summed / lum, [lum]]))
    return np.array(lights).reshape(-1)


def bilinear(image, width, height, d):
    rgb = image.reshape(height, width, 3).astype(np.float64)
    x = (np.arctan2(d[:, 0], -d[:, 2]) / (2.0 * math.pi) + 0.5) * width - 0.5
    y = np.clip(np.arccos(np.clip(d[:, 1], -1.0, 1.0)) / math.pi * height - 0.5, 0.0,
                height - 1)
    x0 = np.floor(x)
    y0 = np.floor(y)
    tx = (x - x0)[:, None]
    ty = (y - y0)[:, None]
    c0 = np.mod(x0.astype(np.int64), width)
    c1 = np.mod(x0.astype(np.int64) + 1, width)
    r0 = y0.astype(np.int64)
    r1 = np.minimum(r0 + 1, height - 1)
    top = rgb[r0, c0] * (1 - tx) + rgb[r0, c1] * tx
    bottom = rgb[r1, c0] * (1 - tx) + rgb[r1, c1] * tx
    return top * (1 - ty) + bottom * ty


def radical_inverse(i):
    return int(format(i, "032b")[::-1], 2) * 2.0 ** -32


def ggx_half_vectors(count, alpha):
    xi1 = np.arange(count) / count
    xi2 = np.array([radical_inverse(i) for i in range(count)])
    phi = 2.0 * math.pi * xi1
    cos_theta = np.sqrt((1.0 - xi2) / (1.0 + (alpha * alpha - 1.0) * xi2))
    sin_theta = np.sqrt(np.maximum(1.0 - cos_theta ** 2, 0.0))
    return np.stack([sin_theta * np.cos(phi), sin_theta * np.sin(phi), cos_theta], axis=1)


def prefilter(image, width, height, roughness, out_width, out_height, samples):
    n = pixel_directions(out_width, out_height)
    up = np.where((np.abs(n[:, 1]) < 0.999)[:, None], [0.0, 1.0, 0.0], [1.0, 0.0, 0.0])
    t = np.cross(up, n)
    t /= np.linalg.norm(t, axis=1)[:, None]
    b = np.cross(n, t)
    h_local = ggx_half_vectors(samples, max(roughness * roughness, 0.001))
    h = (t[:, None, :] * h_local[None, :, 0:1] + b[:, None, :] * h_local[None, :, 1:2] +
         n[:, None, :] * h_local[None, :, 2:3])
    n_dot_h = (n[:, None, :] * h).sum(axis=2)
    light = 2.0 * n_dot_h[:, :, None] * h - n[:, None, :]
    n_dot_l = (n[:, None, :] * light).sum(axis=2)
    lit = n_dot_l > 0.0
    sampled = bilinear(image, width, height, light.reshape(-1, 3)).reshape(light.shape)
    weight = np.where(lit, n_dot_l, 0.0)
    colour = (sampled * weight[:, :, None]).sum(axis=1)
    total = weight.sum(axis=1)[:, None]
    return np.where(total > 0, colour / np.where(total > 0, total, 1.0), 0.0).reshape(-1)


# ---- shading tables ----

def brdf_table(size, samples):
    table = np.zeros((size, size, 2))
    n_dot_v = np.maximum((np.arange(size) + 0.5) / size, 0.001)[:, None]
    v_x = np.sqrt(1.0 - n_dot_v ** 2)
    for i in range(size):
        r = max((i + 0.5) / size, 0.02)
        alpha = r * r
        k = alpha / 2.0
        h = ggx_half_vectors(samples, alpha)[None, :, :]
        v_dot_h = v_x * h[:, :, 0] + n_dot_v * h[:, :, 2]
        n_dot_l = 2.0 * v_dot_h * h[:, :, 2] - n_dot_v
        valid = n_dot_l > 0.0
        vh = np.maximum(v_dot_h, 0.0)
        fresnel = (1.0 - vh) ** 5
        nl = np.where(valid, n_dot_l, 1.0)
        g = (nl / (nl * (1.0 - k) + k)) * (n_dot_v / (n_dot_v * (1.0 - k) + k))
        gv = np.where(valid, g * vh / (n_dot_v * h[:, :, 2]), 0.0)
        table[i, :, 0] = ((1.0 - fresnel) * gv).sum(axis=1) / samples
        table[i, :, 1] = (fresnel * gv).sum(axis=1) / samples
    return table.reshape(-1)


def profile(r, d):
    r = np.maximum(r, 0.000001)[:, None]
    d = np.maximum(d, 0.000001)[None, :]
    return (np.exp(-r / (3.0 * d)) + np.exp(-r / d)) / (25.132742 * d * r)


def strip_table(d, max_radius, count):
    count = max(count, 2)
    extent = 30.0 * d.max() + max_radius
    q = np.arange(4000)
    t0 = q / 4000.0
    t1 = (q + 1) / 4000.0
    g = extent * (t0 * t0 + t1 * t1) / 2.0
    energy = profile(g, d) * (2.0 * math.pi * g * extent * (t1 * t1 - t0 * t0))[:, None]
    values = np.zeros((count, 3))
    for start in range(1, count, 256):
        k = np.arange(start, min(start + 256, count))
        t = (k * max_radius / (count - 1))[:, None]
        share = np.where(g[None, :] <= t, 1.0,
                         2.0 * np.arcsin(np.minimum(t / g[None, :], 1.0)) / math.pi)
        values[k] = share @ energy
    return values


def strip_lookup(values, max_radius, t):
    count = len(values)
    u = np.clip(t / max(max_radius, 0.000001), 0.0, 1.0) * (count - 1)
    i0 = np.floor(u).astype(np.int64)
    i1 = np.minimum(i0 + 1, count - 1)
    f = (u - i0)[..., None]
    return values[i0] + (values[i1] - values[i0]) * f


def skin_table(near, far, columns, rows, segments):
    curvature = np.arange(rows) / max(rows - 1, 1)
    rho = np.where(curvature <= 0.0001, 10000.0, 1.0 / np.maximum(curvature, 1e-300))
    s = np.arange(segments)
    a0 = 2.0 * math.pi * s / segments - math.pi
    a1 = a0 + 2.0 * math.pi / segments

    def transfer(chord):
        return np.where((chord <= 60.0)[..., None], strip_lookup(near, 60.0, chord),
                        strip_lookup(far, 20000.0, chord))

    t0 = transfer(2.0 * rho[:, None] * np.abs(np.sin(a0 / 2.0))[None, :])
    t1 = transfer(2.0 * rho[:, None] * np.abs(np.sin(a1 / 2.0))[None, :])
    holds = ((a0 < 0.0) & (0.0 < a1))[None, :, None]
    w = np.where(holds, 0.5 * (t0 + t1), 0.5 * np.abs(t1 - t0))
    n_dot_l = np.clip((np.arange(columns) + 0.5) * 2.0 / columns - 1.0, -1.0, 1.0)
    theta = np.arccos(n_dot_l)
    light = np.maximum(np.cos((a0 + a1)[None, :] / 2.0 + theta[:, None]), 0.0)
    lit = np.einsum("rsc,js->rjc", w, light)
    weight = w.sum(axis=1)[:, None, :]
    direct = np.broadcast_to(np.maximum(np.cos(theta), 0.0)[None, :, None], lit.shape)
    return np.where(weight > 0, lit / np.where(weight > 0, weight, 1.0), direct).reshape(-1)


def scattering_kernel(count, d, radius):
    taps = max(count | 1, 3)
    values = strip_table(d, radius, 2048).astype(np.float32).astype(np.float64)

    def half_strip(x):
        return np.where(x < 0, -0.5, 0.5) * strip_lookup(values, radius, np.array(abs(x)))

    i = np.arange(taps)
    t = 2.0 * i / (taps - 1) - 1.0
    offsets = radius * t * np.abs(t)
    edges = np.concatenate([[-radius], (offsets[:-1] + offsets[1:]) / 2.0, [radius]])
    weights = np.array([half_strip(edges[k + 1]) - half_strip(edges[k]) for k in range(taps)])
    total = weights.sum(axis=0)
    weights = np.where(total > 0, weights / np.where(total > 0, total, 1.0), 0.0)
    return np.concatenate([offsets[:, None], weights], axis=1).reshape(-1)


MASK32 = 0xFFFFFFFF


def lattice(x, y, seed, salt):
    x = np.asarray(x, dtype=np.uint64)
    y = np.asarray(y, dtype=np.uint64)
    v = (x * 374761393 + y * 668265263 + ((-seed * 1028477379 - salt) & MASK32)) & MASK32
    v ^= v >> np.uint64(13)
    v = (v * np.uint64(1274126177)) & np.uint64(MASK32)
    v ^= v >> np.uint64(16)
    return (v & np.uint64(0xFFFFFF)).astype(np.float32) / np.float32(16777215)


def octave_salt(octave):
    return (octave * 2048144777) & MASK32


PORE_SALT = 1253433809


def detail_lattice(size, seed):
    values = []
    for octave in range(4):
        cells = 8 << octave
        y, x = np.meshgrid(np.arange(cells), np.arange(cells), indexing="ij")
        values.append(lattice(x, y, seed, octave_salt(octave)).reshape(-1))
    y, x = np.meshgrid(np.arange(size), np.arange(size), indexing="ij")
    values.append(lattice(x, y, seed, PORE_SALT).reshape(-1))
    return np.concatenate(values)


def detail_heights(size, seed):
    h = np.zeros((size, size))
    coordinate = np.arange(size)
    for octave in range(4):
        cells = 8 << octave
        table = lattice(*np.meshgrid(np.arange(cells), np.arange(cells), indexing="xy"), seed,
                        octave_salt(octave)).astype(np.float64)  # table[y, x]
        f = coordinate * cells / size
        i = np.floor(f)
        t = f - i
        s = (3.0 - 2.0 * t) * t * t
        c0 = i.astype(np.int64) % cells
        c1 = (c0 + 1) % cells
        sy = s[:, None]
        sx = s[None, :]
        a = table[c0[:, None], c0[None, :]]
        b = table[c0[:, None], c1[None, :]]
        c = table[c1[:, None], c0[None, :]]
        d = table[c1[:, None], c1[None, :]]
        top = a + (b - a) * sx
        bottom = c + (d - c) * sx
        h += 0.5 ** octave * (top + (bottom - top) * sy)
    y, x = np.meshgrid(coordinate, coordinate, indexing="ij")
    pores = lattice(x, y, seed, PORE_SALT).astype(np.float64) > 0.985
    return h - 0.6 * pores


def detail_normals(h):
    gx = -1.5 * (np.roll(h, -1, axis=1) - np.roll(h, 1, axis=1))
    gy = -1.5 * (np.roll(h, -1, axis=0) - np.roll(h, 1, axis=0))
    n = np.stack([gx, gy, np.ones_like(h)], axis=-1)
    n /= np.linalg.norm(n, axis=-1)[..., None]
    return (0.5 * n + 0.5).reshape(-1)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tables = read_tables(sys.argv[1])

    for kind in (1, 2, 3, 4):
        prefix = f"environment{kind}."
        image = tables[prefix + "image"]
        check(prefix + "image", image, radiance(kind, pixel_directions(128, 64)).reshape(-1))
        check(prefix + "sh", tables[prefix + "sh"],
              irradiance_coefficients(image, 128, 64).reshape(-1))
        check(prefix + "lights", tables[prefix + "lights"], median_cut_lights(image, 128, 64, 8))
        if kind == 1:
            check(prefix + "prefilter2", tables[prefix + "prefilter2"],
                  prefilter(image, 128, 64, float(f32(2 / 5.0)[0]), 32, 16, 256))

    check("brdf", tables["brdf"], brdf_table(64, 128))

    skin_mm = f32(3.67, 1.37, 0.68)
    near = strip_table(skin_mm, 60.0, 2048)
    far = strip_table(skin_mm, 20000.0, 2048)
    check("strip.near", tables["strip.near"], near.reshape(-1))
    check("strip.far", tables["strip.far"], far.reshape(-1))
    # The C++ tables hold float32 entries: look up in the same values.
    as_stored = [table.astype(np.float32).astype(np.float64) for table in (near, far)]
    check("skin", tables["skin"], skin_table(*as_stored, 128, 64, 256))

    d = f32(0.367, 0.137, 0.068)
    radius = float(np.float32(5.0) * np.float32(0.367))
    check("kernel", tables["kernel"], scattering_kernel(31, d, radius))

    check_exact("detail.lattice", tables["detail.lattice"], detail_lattice(256, 7))
    heights = detail_heights(256, 7)
    check("detail.heights", tables["detail.heights"], heights.reshape(-1))
    check("detail.normals", tables["detail.normals"], detail_normals(heights))

    missing = set(tables) - checked
    if missing:
        failures.append(f"tables never checked: {sorted(missing)}")
    for failure in failures:
        print("FAILED", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
