#!/usr/bin/env python3
"""Lit levels drawn with the default Diffuse and the checks of their screenshots against a ray caster.

  lighting_check.py yard <folder> <path>       a yard: ground, a box, the sun with hard shadows and a lamp
                                               (point light), drawn by a camera of rendering path <path>
  lighting_check.py check-yard <png>           the yard's ground and box against the lighting formulas
  lighting_check.py close <png> <png> <levels> two screenshots of one size differ by at most <levels> / 255
                                               in every channel of every pixel
  lighting_check.py acne <folder> <sun|spot> <shadows> [<path>]
                                               a big box turned so that the light meets one face at 75
                                               degrees, lit by the sun or a spot light with hard shadows
                                               (1) or none (0)
  lighting_check.py check-acne <png>           the sun's box level against the ray caster
  lighting_check.py check-spot <png> <png>     the spot's shadowed level against its unshadowed one: equal
                                               where the ray caster finds the spot's light unblocked
  lighting_check.py lightmap <folder> <path>   a level without lights whose ground and two boxes show their
                                               lightmaps (by index and scale-offset) and a third box does not
  lighting_check.py check-lightmap <png>       each object against twice its lightmap's colour (or the ambient)
  lighting_check.py cubes <folder> [<path>]    2,000 cubes, each turned about y, under the sun with hard
                                               shadows
  lighting_check.py check-cubes <png>          the cubes' faces and the ground, out to where the shadows fade
                                               (every shadow cascade), against the ray caster
  lighting_check.py twosuns <folder> <shadows> [<path>]
                                               a tall box under the sun and a second, warmer sun from behind
                                               on the right, both directional, the sun with hard shadows and
                                               the second sun with hard shadows (1) or none (0)
  lighting_check.py check-twosuns <png> <shadows>
                                               the ground and the box against the ray caster: the box's
                                               shadow from each sun, the second's only with <shadows> 1

The ray caster follows every sampled pixel's camera ray to the nearest box face or the ground, and from
there a ray towards the sun (or the spot light) that finds whether a box blocks it. The expected colour is
the default Diffuse's: albedo x (ambient + 2 x colour x intensity x max(0, n.l) x shadow) for the sun, the
shadow fading out towards the edge of the shadow range, and the point light adds albedo x 2 x colour x
intensity x max(0, n.l) x the engine's attenuation curve. Pixels whose neighbours within 1.5 pixels see
another surface, surface points whose shadow changes within a few centimetres (further away, where the
shadow map's texels grow, a little more), the ground within 12 cm of a box's foot and faces the light
meets beyond 80 degrees are not sampled: there the raster and the shadow map's texels decide.
"""

import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_check as rc  # noqa: E402

CAMERA_POSITION = rc.CAMERA_POSITION
CAMERA_PITCH = rc.CAMERA_PITCH
FOV = rc.FOV
BACKGROUND = rc.BACKGROUND
AMBIENT = rc.AMBIENT
# The sun and the colours of render_check.py's shadow level.
SUN_PITCH, SUN_YAW = rc.SHADOW_LIGHT_PITCH, rc.SHADOW_LIGHT_YAW
SUN_COLOR, SUN_INTENSITY, SHADOW_STRENGTH = rc.SHADOW_LIGHT, rc.SHADOW_INTENSITY, rc.SHADOW_STRENGTH
GROUND, BOX = rc.SHADOW_GROUND, rc.SHADOW_BOX
TOLERANCE = rc.TOLERANCE
# The default quality level's shadow distance and its stable fit: the shadows reach as far as a sphere
# ahead of the camera that ends at the shadow distance on the view axis, and fade out over the sphere's
# last fifth of the distance.
SHADOW_DISTANCE = 40.0
SHADOW_SPHERE_OFFSET = 0.4 * (1.0 - FOV / 180.0)

# The yard's lamp, to the left of the box and in front of it.
LAMP = np.array([-2.5, 1.2, -1.0])
LAMP_RANGE = 4.0
LAMP_COLOR = (0.9, 0.6, 0.3)
LAMP_INTENSITY = 0.8

# The box of the acne level: 2 units on a side, turned about y so that the face whose normal was -z meets
# the sun at 75 degrees: its normal (-sin a, 0, -cos a) with 0.819 sin a = cos 75.
ACNE_YAW = math.degrees(math.asin(math.cos(math.radians(75.0)) / math.cos(math.radians(SUN_PITCH))))
ACNE_SIZE = 2.0
SPOT_ANGLE = 70.0
SPOT_RANGE = 16.0
SPOT_COLOR = (1.0, 0.95, 0.9)
SPOT_INTENSITY = 0.6


# The second sun of the two-sun level: from behind the box on the right, so that the box's shadow falls
# to the front left, apart from the sun's to the right; dimmer than the sun, which stays the main light.
SECOND_SUN_PITCH, SECOND_SUN_YAW = 45.0, -135.0
SECOND_SUN_COLOR = (1.0, 0.8, 0.6)
SECOND_SUN_INTENSITY = 0.3
TALL_BOX = ([0.0, 0.75, 0.0], [1.0, 1.5, 1.0])


def light_forward(pitch, yaw):
    p, y = math.radians(pitch), math.radians(yaw)
    return np.array([math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p)])


def sun_forward():
    return light_forward(SUN_PITCH, SUN_YAW)


def yaw_matrix(degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    # Local to world for a turn about y (x towards -z for positive angles, as the engine's Euler angles).
    return np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])


class Box:
    def __init__(self, center, size, yaw):
        self.center = np.asarray(center, dtype=float)
        self.half = np.asarray(size, dtype=float) / 2.0
        self.rotation = yaw_matrix(yaw)


def acne_box():
    return Box([0.0, ACNE_SIZE / 2, 0.0], [ACNE_SIZE] * 3, ACNE_YAW)


def acne_face_normal():
    return acne_box().rotation @ np.array([0.0, 0.0, -1.0])


def spot_placement():
    """The spot light: 7 units from the 75-degree face's centre, above it, its ray meeting the face at 75
    degrees; returns its position and forward direction."""
    box = acne_box()
    n = acne_face_normal()
    center = box.center + n * box.half[2]
    a = math.radians(75.0)
    to_light = math.cos(a) * n + math.sin(a) * np.array([0.0, 1.0, 0.0])
    return center + 7.0 * to_light, -to_light


def euler_for_forward(forward):
    pitch = math.degrees(math.asin(-forward[1]))
    yaw = math.degrees(math.atan2(forward[0], forward[2]))
    return pitch, yaw


def cubes_layout():
    """2,000 cubes of 0.6 on a grid of 50 x 40 spaced 1.5 apart, in front of the camera, each turned by its
    own angle about y."""
    boxes = []
    rng = np.random.RandomState(7)
    for i in range(50):
        for j in range(40):
            x = (i - 24.5) * 1.5
            z = -4.5 + j * 1.5
            boxes.append(Box([x, 0.3, z], [0.6, 0.6, 0.6], float(rng.uniform(0.0, 90.0))))
    return boxes


def header(path=None):
    camera = "  camera fov %g near 0.3 far 100 clear 2 background %g %g %g 1" % ((FOV,) + BACKGROUND)
    if path is not None:
        camera += " path %d" % path
    return ["gameobject Main Camera", "  position %g %g %g" % tuple(CAMERA_POSITION), "  rotation %g 0 0" % CAMERA_PITCH, camera,
            "  script EndToEndScripts.dll CaptureFrame"]


def sun_lines(shadows):
    return ["gameobject Sun", "  position 0 10 0", "  rotation %g %g 0" % (SUN_PITCH, SUN_YAW),
            "  light directional color %g %g %g 1 intensity %g shadows %d strength %g" % (SUN_COLOR + (SUN_INTENSITY, shadows, SHADOW_STRENGTH))]


def materials(ground_scale=1.0):
    return ["gameobject Ground", "  scale %g 1 %g" % (ground_scale, ground_scale), "  meshfilter plane", "  meshrenderer Ground",
            "rendersettings", "  ambient %g %g %g 1" % AMBIENT, "texture White", "  size 1 1", "  color 255 255 255 255",
            "material Ground", "  shader Diffuse.shader", "  color _Color %g %g %g 1" % GROUND, "  texture _MainTex White",
            "material Box", "  shader Diffuse.shader", "  color _Color %g %g %g 1" % BOX, "  texture _MainTex White"]


def box_lines(name, box, yaw):
    return ["gameobject " + name, "  position %g %g %g" % tuple(box.center), "  rotation 0 %g 0" % yaw,
            "  scale %g %g %g" % tuple(box.half * 2), "  meshfilter cube", "  meshrenderer Box"]


def yard_text(path):
    lines = header(path) + sun_lines(1)
    lines += ["gameobject Lamp", "  position %g %g %g" % tuple(LAMP),
              "  light point color %g %g %g 1 intensity %g range %g" % (LAMP_COLOR + (LAMP_INTENSITY, LAMP_RANGE))]
    lines += box_lines("Box", Box([0.0, 0.5, 0.0], [1.0, 1.0, 1.0], 0.0), 0.0) + materials()
    return "\n".join(lines) + "\n"


def acne_text(light, shadows, path):
    lines = header(path)
    if light == "sun":
        lines += sun_lines(shadows)
    else:
        position, forward = spot_placement()
        pitch, yaw = euler_for_forward(forward)
        lines += ["gameobject Spot", "  position %g %g %g" % tuple(position), "  rotation %g %g 0" % (pitch, yaw),
                  "  light spot color %g %g %g 1 intensity %g range %g angle %g shadows %d strength %g" %
                  (SPOT_COLOR + (SPOT_INTENSITY, SPOT_RANGE, SPOT_ANGLE, shadows, SHADOW_STRENGTH))]
    lines += box_lines("Box", acne_box(), ACNE_YAW) + materials()
    return "\n".join(lines) + "\n"


def cubes_text(path=None):
    lines = header(path) + sun_lines(1)
    for k, box in enumerate(cubes_layout()):
        yaw = math.degrees(math.atan2(box.rotation[0, 2], box.rotation[0, 0]))
        lines += box_lines("Cube%d" % k, box, yaw)
    lines += materials(ground_scale=8.0)
    return "\n".join(lines) + "\n"


# The lightmapped level: no lights, a lightmap of two texels (the ground's scale and offset read the first,
# the middle box's the second) and one of a single texel for the right box; the left box is not lightmapped.
LIGHTMAP_TEXELS = ((100, 60, 20), (20, 50, 90))
SECOND_LIGHTMAP = (45, 75, 30)
LIGHTMAPPED_BOXES = [(0.0, 0, (0.0, 0.0, 0.75, 0.5)), (2.5, 1, (1.0, 1.0, 0.0, 0.0)), (-2.5, None, None)]


def lightmap_text(path):
    lines = header(path)
    lines += ["gameobject Ground", "  meshfilter plane", "  meshrenderer Ground", "  lightmap 0 0 0 0.25 0.5"]
    for k, (x, index, offset) in enumerate(LIGHTMAPPED_BOXES):
        lines += ["gameobject Box%d" % k, "  position %g 0.5 0" % x, "  meshfilter cube", "  meshrenderer Box"]
        if index is not None:
            lines += ["  lightmap %d %g %g %g %g" % ((index,) + offset)]
    lines += ["texture Lightmap", "  size 2 1", "  color %d %d %d 255" % LIGHTMAP_TEXELS[0], "  checker %d %d %d 255" % LIGHTMAP_TEXELS[1],
              "texture SecondLightmap", "  color %d %d %d 255" % SECOND_LIGHTMAP,
              "lightmaps single", "  lightmap Lightmap", "  lightmap SecondLightmap"]
    lines += materials()[4:]
    return "\n".join(lines) + "\n"


def check_lightmap(path):
    image = rc.read_png(path)
    height, width = image.shape[:2]
    boxes = [Box([x, 0.5, 0.0], [1.0, 1.0, 1.0], 0.0) for x, _, _ in LIGHTMAPPED_BOXES]
    columns, rows, points, normals, ids = sample_frame(width, height, boxes, 5.0, 2)
    lightmap = {0: LIGHTMAP_TEXELS[0], 1: LIGHTMAP_TEXELS[1], 2: SECOND_LIGHTMAP, 3: None}
    expected = np.zeros((len(ids), 3))
    names = []
    counts = {}
    for k, i in enumerate(ids):
        which = 0 if i == 0 else 1 + (i - 1) // 6
        albedo = np.array(GROUND if which == 0 else BOX)
        texel = lightmap[which]
        expected[k] = np.minimum(1.0, albedo * (2.0 * np.array(texel) / 255.0 if texel is not None else np.array(AMBIENT)))
        name = "ground" if which == 0 else "box %d" % (which - 1)
        names.append(name + (" (not lightmapped)" if texel is None else ""))
        counts[name] = counts.get(name, 0) + 1
    failures = compare(image, columns, rows, expected, names, TOLERANCE)
    print("%d points checked (%s), %d failures" % (len(ids), ", ".join("%s %d" % kv for kv in sorted(counts.items())), failures))
    if len(counts) < 4 or min(counts.values()) < 200:
        print("FAIL too few points of some object")
        return 1
    return 1 if failures else 0


# ---------------------------------------------------------------------------------------------------------
# The ray caster


def camera_rays(columns, rows, width, height):
    right, up, forward = rc.camera_basis()
    t = math.tan(math.radians(FOV) / 2)
    x = (np.asarray(columns, dtype=float) / width * 2.0 - 1.0) * t * width / height
    y = (1.0 - np.asarray(rows, dtype=float) / height * 2.0) * t
    d = forward[None, :] + x[:, None] * right[None, :] + y[:, None] * up[None, :]
    return d / np.linalg.norm(d, axis=1)[:, None]


def box_corners(box):
    signs = np.array([[x, y, z] for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)], dtype=float)
    return box.center[None, :] + (signs * box.half[None, :]) @ box.rotation.T


def ray_plane_coordinates(origins, directions, frame):
    """2D coordinates that a ray and the corners of a box share when the ray can meet the box: directions
    from a common origin through the camera's image plane, or, for parallel rays, the origins projected
    along them."""
    kind, a, b, c = frame
    if kind == "origin":
        return np.stack([(directions @ a) / (directions @ c), (directions @ b) / (directions @ c)], axis=1)
    return np.stack([origins @ a, origins @ b], axis=1)


def corner_plane_coordinates(corners, frame, origin=None):
    kind, a, b, c = frame
    if kind == "origin":
        d = corners - origin[None, :]
        return np.stack([(d @ a) / (d @ c), (d @ b) / (d @ c)], axis=1)
    return np.stack([corners @ a, corners @ b], axis=1)


def intersect(origins, directions, boxes, ground_half=None, max_t=None, frame=None):
    """Nearest hit of each ray: (t, surface id, normal). Surface ids: -1 nothing, 0 the ground, 1 + 6 b + f
    face f of box b. With max_t, only hits before it count. A frame (see ray_plane_coordinates) lets each
    box test only the rays whose coordinates fall within its corners'."""
    n = len(directions)
    best_t = np.full(n, np.inf)
    best_id = np.full(n, -1, dtype=np.int64)
    best_normal = np.zeros((n, 3))
    if ground_half is not None:
        with np.errstate(divide="ignore", invalid="ignore"):
            t = -origins[:, 1] / directions[:, 1]
        hit = origins + t[:, None] * directions
        ok = (t > 1e-6) & (np.abs(hit[:, 0]) <= ground_half) & (np.abs(hit[:, 2]) <= ground_half)
        best_t = np.where(ok, t, best_t)
        best_id = np.where(ok, 0, best_id)
        best_normal[ok] = [0.0, 1.0, 0.0]
    if frame is not None:
        uv = ray_plane_coordinates(origins, directions, frame)
        order = np.argsort(uv[:, 0])
        sorted_u = uv[order, 0]
    for b, box in enumerate(boxes):
        if frame is not None:
            corners = corner_plane_coordinates(box_corners(box), frame, origins[0])
            lo_uv, hi_uv = corners.min(axis=0) - 1e-3, corners.max(axis=0) + 1e-3
            first, last = np.searchsorted(sorted_u, [lo_uv[0], hi_uv[0]])
            candidates = order[first:last]
            candidates = candidates[(uv[candidates, 1] >= lo_uv[1]) & (uv[candidates, 1] <= hi_uv[1])]
            if len(candidates) == 0:
                continue
        else:
            candidates = np.arange(n)
        r = box.rotation
        o = (origins[candidates] - box.center) @ r
        d = directions[candidates] @ r
        with np.errstate(divide="ignore", invalid="ignore"):
            inv = 1.0 / d
            t1 = (-box.half[None, :] - o) * inv
            t2 = (box.half[None, :] - o) * inv
        lo = np.where(np.isnan(t1), -np.inf, np.minimum(t1, t2))
        hi = np.where(np.isnan(t1), np.inf, np.maximum(t1, t2))
        t_near = lo.max(axis=1)
        t_far = hi.min(axis=1)
        ok = (t_near <= t_far) & (t_near > 1e-6) & (t_near < best_t[candidates])
        if max_t is not None:
            ok &= t_near < (max_t if np.isscalar(max_t) else max_t[candidates])
        if not ok.any():
            continue
        m = len(candidates)
        axis = lo.argmax(axis=1)
        sign = -np.sign(d[np.arange(m), axis])
        local_normal = np.zeros((m, 3))
        local_normal[np.arange(m), axis] = sign
        face = axis * 2 + (sign > 0)
        hits = candidates[ok]
        best_t[hits] = t_near[ok]
        best_id[hits] = (1 + 6 * b + face)[ok]
        best_normal[hits] = (local_normal @ r.T)[ok]
    return best_t, best_id, best_normal


def camera_frame():
    right, up, forward = rc.camera_basis()
    return ("origin", right, up, forward)


def sun_frame(f=None):
    f = sun_forward() if f is None else f
    a = np.cross(f, [0.0, 1.0, 0.0])
    a /= np.linalg.norm(a)
    return ("parallel", a, np.cross(f, a), f)


def attenuation(ratio):
    return np.vectorize(rc.attenuation_curve)(ratio)


def shadow_fade(points):
    """How far the sun's shadow has faded at surface points: 0 within the shadow sphere's radius less a
    fifth of the shadow distance, 1 from its radius on."""
    center = CAMERA_POSITION + rc.camera_basis()[2] * SHADOW_SPHERE_OFFSET * SHADOW_DISTANCE
    radius = (1.0 - SHADOW_SPHERE_OFFSET) * SHADOW_DISTANCE
    distance = np.linalg.norm(points - center[None, :], axis=1)
    return np.clip((distance - (radius - 0.2 * SHADOW_DISTANCE)) / (0.2 * SHADOW_DISTANCE), 0.0, 1.0)


def expected_colors(points, normals, ids, boxes, lamp=True):
    """The default Diffuse's colour at surface points, with the sun's shadow from the boxes."""
    sun = -sun_forward()
    albedo = np.where((ids == 0)[:, None], np.array(GROUND), np.array(BOX))
    ndl = np.maximum(0.0, normals @ sun)
    shadow = np.ones(len(points))
    lit = ndl > 0
    if lit.any():
        origins = points[lit] + normals[lit] * 1e-4
        blocked = intersect(origins, np.repeat(sun[None, :], lit.sum(), axis=0), boxes, max_t=1e9, frame=sun_frame())[1] >= 1
        shaded = np.where(lit)[0][blocked]
        shadow[shaded] = np.minimum(1.0, 1.0 - SHADOW_STRENGTH + shadow_fade(points[shaded]))
    light = np.array(AMBIENT)[None, :] + 2.0 * SUN_INTENSITY * np.array(SUN_COLOR)[None, :] * (ndl * shadow)[:, None]
    if lamp:
        to_lamp = LAMP[None, :] - points
        d2 = np.sum(to_lamp * to_lamp, axis=1)
        lamb = np.maximum(0.0, np.sum(normals * to_lamp, axis=1) / np.sqrt(d2))
        light = light + 2.0 * LAMP_INTENSITY * np.array(LAMP_COLOR)[None, :] * (lamb * attenuation(d2 / LAMP_RANGE ** 2))[:, None]
    return np.minimum(1.0, albedo * light), shadow


def shadow_is_settled(points, normals, boxes, towards, frame=None, reach=0.06):
    """True where moving the point a few centimetres (`reach`, one for all or one per point) along the
    surface does not change whether the ray `towards(p)` (a direction, or a target point) is blocked."""
    reach = np.broadcast_to(np.asarray(reach, dtype=float), (len(points),))[:, None]
    tangent_a = np.cross(normals, np.array([0.0, 1.0, 0.0]) + 1e-3)
    tangent_a /= np.linalg.norm(tangent_a, axis=1)[:, None]
    tangent_b = np.cross(normals, tangent_a)
    results = []
    for offset in (np.zeros(3), 1, -1, 2, -2):
        if isinstance(offset, np.ndarray):
            p = points
        else:
            p = points + reach * (tangent_a if abs(offset) == 1 else tangent_b) * np.sign(offset)
        target, limit = towards(p)
        origins = p + normals * 1e-4
        results.append(intersect(origins, target, boxes, max_t=limit, frame=frame)[1] >= 1)
    stacked = np.array(results)
    return np.all(stacked == stacked[0], axis=0), stacked[0]


def sample_frame(width, height, boxes, ground_half, step):
    """Sampled pixel centres whose neighbourhood sees one surface: columns, rows, points, normals, ids."""
    columns, rows = np.meshgrid(np.arange(2, width - 2, step), np.arange(2, height - 2, step))
    columns, rows = columns.ravel().astype(float), rows.ravel().astype(float)
    origin = CAMERA_POSITION[None, :]
    ids = []
    for dc, dr in ((0.5, 0.5), (-1.0, -1.0), (2.0, -1.0), (-1.0, 2.0), (2.0, 2.0)):
        d = camera_rays(columns + dc, rows + dr, width, height)
        t, surface, normal = intersect(np.repeat(origin, len(d), axis=0), d, boxes, ground_half, frame=camera_frame())
        if dc == 0.5:
            centre_t, centre_normal, centre_d = t, normal, d
        ids.append(surface)
    ids = np.array(ids)
    same = np.all(ids == ids[0], axis=0) & (ids[0] >= 0)
    points = CAMERA_POSITION[None, :] + centre_t[:, None] * centre_d
    # The ground along a box's foot, where the biased shadow map lets a sliver of light under the box.
    ground = np.where(same & (ids[0] == 0))[0]
    for box in boxes:
        local = (points[ground] - box.center) @ box.rotation
        outside = np.maximum(np.abs(local[:, [0, 2]]) - box.half[[0, 2]], 0.0)
        same[ground[np.linalg.norm(outside, axis=1) < 0.12]] = False
    return columns[same].astype(int), rows[same].astype(int), points[same], centre_normal[same], ids[0][same]


def compare(image, columns, rows, expected, names, tolerance):
    found = image[rows, columns]
    worst = np.max(np.abs(found - expected), axis=1)
    failures = np.where(worst > tolerance)[0]
    for k in failures[:12]:
        print("FAIL %s at (%d, %d): expected %s, found %s" % (names[k], columns[k], rows[k], tuple(round(v * 255, 1) for v in expected[k]),
                                                            tuple(int(round(v * 255)) for v in found[k])))
    return len(failures)


def surface_names(ids, shadow):
    names = []
    for i, s in zip(ids, shadow):
        where = "ground" if i == 0 else "box %d face %d" % ((i - 1) // 6, (i - 1) % 6)
        names.append(where + (" in shadow" if s < 1.0 else ""))
    return names


def check_lit_frame(path, boxes, ground_half, lamp, step, minimum_counts, reach_per_depth=0.0):
    """With reach_per_depth, a point's shadow must be settled over that many metres per metre of view
    depth (at least the few centimetres of the near shadows): the far cascades' texels are larger."""
    image = rc.read_png(path)
    height, width = image.shape[:2]
    columns, rows, points, normals, ids = sample_frame(width, height, boxes, ground_half, step)
    sun = -sun_forward()
    depth = (points - CAMERA_POSITION[None, :]) @ rc.camera_basis()[2]
    settled, _ = shadow_is_settled(points, normals, boxes, lambda p: (np.repeat(sun[None, :], len(p), axis=0), 1e9), sun_frame(),
                                   np.maximum(0.06, reach_per_depth * depth))
    keep = settled
    # A face the light meets beyond 80 degrees is narrower than a texel of the map seen from the light.
    ndl = normals @ sun
    keep &= ~((ids > 0) & (ndl > 0.0) & (ndl < math.cos(math.radians(80.0))))
    if lamp:
        d2 = np.sum((LAMP[None, :] - points) ** 2, axis=1)
        ratio = d2 / LAMP_RANGE ** 2
        # Away from the fade's bend and the range's edge, where the attenuation texture's texels are coarse.
        keep &= ~((ratio > 0.55) & (ratio < 1.1))
    columns, rows, points, normals, ids, depth = columns[keep], rows[keep], points[keep], normals[keep], ids[keep], depth[keep]
    expected, shadow = expected_colors(points, normals, ids, boxes, lamp)
    failures = compare(image, columns, rows, expected, surface_names(ids, shadow), TOLERANCE)
    counts = {
        "ground lit": int(np.sum((ids == 0) & (shadow == 1.0))),
        "ground in shadow": int(np.sum((ids == 0) & (shadow < 1.0))),
        "box faces lit": int(np.sum((ids > 0) & (shadow == 1.0) & (normals @ sun > 0))),
        "ground in shadow beyond 20 m": int(np.sum((ids == 0) & (shadow < 1.0) & (depth > 20.0))),
    }
    print("%d points checked (%s), %d failures" % (len(ids), ", ".join("%s %d" % kv for kv in counts.items()), failures))
    for what, least in minimum_counts.items():
        if counts[what] < least:
            print("FAIL only %d points of %s" % (counts[what], what))
            return 1
    return 1 if failures else 0


def check_yard(path):
    box = Box([0.0, 0.5, 0.0], [1.0, 1.0, 1.0], 0.0)
    return check_lit_frame(path, [box], 5.0, True, 3, {"ground lit": 2000, "ground in shadow": 40, "box faces lit": 40})


def check_acne(path):
    image = rc.read_png(path)
    height, width = image.shape[:2]
    # Every pixel of the face lit at 75 degrees, away from its edges, shows the lit colour.
    box = acne_box()
    columns, rows, points, normals, ids = sample_frame(width, height, [box], 5.0, 1)
    n = acne_face_normal()
    face = (ids > 0) & (normals @ n > 0.999)
    print("the face lit at %.2f degrees covers %d sampled pixels" % (math.degrees(math.acos(float(n @ -sun_forward()))), int(face.sum())))
    if face.sum() < 400:
        print("FAIL the face is too small to tell")
        return 1
    return check_lit_frame(path, [box], 5.0, False, 1, {"ground lit": 2000, "ground in shadow": 200, "box faces lit": 2000})


def check_spot(shadowed_path, unshadowed_path):
    shadowed, unshadowed = rc.read_png(shadowed_path), rc.read_png(unshadowed_path)
    height, width = shadowed.shape[:2]
    box = acne_box()
    position, _ = spot_placement()
    columns, rows, points, normals, ids = sample_frame(width, height, [box], 5.0, 1)

    def towards_spot(p):
        d = position[None, :] - p
        length = np.linalg.norm(d, axis=1)
        return d / length[:, None], length

    settled, blocked = shadow_is_settled(points, normals, [box], towards_spot)
    faces_spot = np.sum(normals * (position[None, :] - points), axis=1) > 0
    keep = settled & faces_spot
    columns, rows, ids, blocked = columns[keep], rows[keep], ids[keep], blocked[keep]
    n = acne_face_normal()
    on_face = (ids > 0) & (normals[keep] @ n > 0.999)
    open_light = ~blocked
    failures = compare(shadowed, columns[open_light], rows[open_light], unshadowed[rows[open_light], columns[open_light]],
                       ["face at 75 degrees" if f else ("ground" if i == 0 else "box") for f, i in zip(on_face[open_light], ids[open_light])],
                       1.5 / 255)
    # Where the box hides the spot, its shadow darkens the ground.
    hidden = blocked & (ids == 0)
    darker = np.sum(unshadowed[rows[hidden], columns[hidden]] - shadowed[rows[hidden], columns[hidden]], axis=1) > 3.0 / 255
    print("%d pixels the spot reaches (%d of the face at 75 degrees) equal the unshadowed frame but %d; %d of %d hidden ground "
          "pixels darker" % (int(open_light.sum()), int((on_face & open_light).sum()), failures, int(darker.sum()), int(hidden.sum())))
    if (on_face & open_light).sum() < 400 or hidden.sum() < 200:
        print("FAIL too few pixels checked")
        return 1
    if darker.sum() < 0.99 * hidden.sum():
        print("FAIL the box's shadow is missing")
        return 1
    return 1 if failures else 0


def check_cubes(path):
    # Every cascade of the quality level's two, out to where the shadows have faded.
    return check_lit_frame(path, cubes_layout(), 40.0, False, 2, {"ground lit": 1000, "ground in shadow": 300, "box faces lit": 3000,
                                                                   "ground in shadow beyond 20 m": 200}, reach_per_depth=0.01)


def check_close(first, second, levels):
    a, b = rc.read_png(first), rc.read_png(second)
    if a.shape != b.shape:
        print("FAIL the screenshots are %s and %s" % (a.shape, b.shape))
        return 1
    difference = np.max(np.abs(a - b), axis=2)
    worst = float(difference.max())
    over = np.argwhere(difference > (levels + 0.5) / 255)
    print("the largest difference is %.1f levels; %d pixels differ by more than %g" % (worst * 255, len(over), levels))
    for y, x in over[:8]:
        print("FAIL (%d, %d): %s and %s" % (x, y, tuple(int(round(v * 255)) for v in a[y, x]), tuple(int(round(v * 255)) for v in b[y, x])))
    if len(np.unique(a.reshape(-1, 3), axis=0)) < 8:
        print("FAIL the screenshots hold fewer than eight colours")
        return 1
    return 1 if len(over) else 0


def two_suns_text(shadows, path):
    lines = header(path) + sun_lines(1)
    lines += ["gameobject Second Sun", "  position 0 10 0", "  rotation %g %g 0" % (SECOND_SUN_PITCH, SECOND_SUN_YAW),
              "  light directional color %g %g %g 1 intensity %g shadows %d strength %g" %
              (SECOND_SUN_COLOR + (SECOND_SUN_INTENSITY, shadows, SHADOW_STRENGTH))]
    lines += box_lines("Box", Box(TALL_BOX[0], TALL_BOX[1], 0.0), 0.0) + materials()
    return "\n".join(lines) + "\n"


def check_two_suns(path, second_shadows):
    """Each sun adds albedo x 2 x colour x intensity x max(0, n.l) x its shadow, where the box hides it
    (the second sun's shadow only when it casts shadows); points where either shadow's edge is near are
    not sampled."""
    image = rc.read_png(path)
    height, width = image.shape[:2]
    box = Box(TALL_BOX[0], TALL_BOX[1], 0.0)
    columns, rows, points, normals, ids = sample_frame(width, height, [box], 5.0, 2)
    suns = [(sun_forward(), SUN_COLOR, SUN_INTENSITY, True),
            (light_forward(SECOND_SUN_PITCH, SECOND_SUN_YAW), SECOND_SUN_COLOR, SECOND_SUN_INTENSITY, second_shadows)]
    keep = np.ones(len(ids), dtype=bool)
    hidden = []
    for forward, _, _, _ in suns:
        towards = -forward
        settled, blocked = shadow_is_settled(points, normals, [box], lambda p, t=towards: (np.repeat(t[None, :], len(p), axis=0), 1e9),
                                             sun_frame(forward))
        ndl = normals @ towards
        keep &= settled & ~((ids > 0) & (ndl > 0.0) & (ndl < math.cos(math.radians(80.0))))
        hidden.append(blocked & (ndl > 0.0))
    albedo = np.where((ids == 0)[:, None], np.array(GROUND), np.array(BOX))
    light = np.repeat(np.array(AMBIENT)[None, :], len(ids), axis=0)
    for (forward, color, intensity, casts), blocked in zip(suns, hidden):
        shadow = np.where(blocked & casts, np.minimum(1.0, 1.0 - SHADOW_STRENGTH + shadow_fade(points)), 1.0)
        light += 2.0 * intensity * np.array(color)[None, :] * (np.maximum(0.0, normals @ -forward) * shadow)[:, None]
    expected = np.minimum(1.0, albedo * light)
    ground = ids == 0
    kinds = {"ground lit by both suns": ground & ~hidden[0] & ~hidden[1],
             "ground hidden from the sun": ground & hidden[0] & ~hidden[1],
             "ground hidden from the second sun": ground & ~hidden[0] & hidden[1]}
    names = []
    for k in range(len(ids)):
        name = "box face %d" % ((ids[k] - 1) % 6) if ids[k] > 0 else "ground"
        if hidden[0][k]:
            name += " in the sun's shadow"
        if hidden[1][k]:
            name += " in the second sun's shadow" if second_shadows else " the second sun would shadow"
        names.append(name)
    failures = compare(image, columns[keep], rows[keep], expected[keep], [n for n, k in zip(names, keep) if k], TOLERANCE)
    counts = {what: int(np.sum(where & keep)) for what, where in kinds.items()}
    print("%d points checked (%s), %d failures" % (int(keep.sum()), ", ".join("%s %d" % kv for kv in counts.items()), failures))
    for what, count in counts.items():
        if count < 150:
            print("FAIL only %d points of %s" % (count, what))
            return 1
    return 1 if failures else 0


def main():
    args = sys.argv[1:]
    if len(args) in (3, 4) and args[0] == "twosuns":
        path = int(args[3]) if len(args) == 4 else None
        open(os.path.join(args[1], "twosuns.scene"), "w").write(two_suns_text(int(args[2]), path))
        return 0
    if len(args) == 3 and args[0] == "check-twosuns":
        return check_two_suns(args[1], args[2] == "1")
    if len(args) == 3 and args[0] == "yard":
        open(os.path.join(args[1], "yard.scene"), "w").write(yard_text(int(args[2])))
        return 0
    if len(args) in (4, 5) and args[0] == "acne":
        path = int(args[4]) if len(args) == 5 else None
        open(os.path.join(args[1], "acne.scene"), "w").write(acne_text(args[2], int(args[3]), path))
        return 0
    if len(args) == 3 and args[0] == "lightmap":
        open(os.path.join(args[1], "lightmap.scene"), "w").write(lightmap_text(int(args[2])))
        return 0
    if len(args) == 2 and args[0] == "check-lightmap":
        return check_lightmap(args[1])
    if len(args) in (2, 3) and args[0] == "cubes":
        open(os.path.join(args[1], "cubes.scene"), "w").write(cubes_text(int(args[2]) if len(args) == 3 else None))
        return 0
    if len(args) == 2 and args[0] == "check-yard":
        return check_yard(args[1])
    if len(args) == 2 and args[0] == "check-acne":
        return check_acne(args[1])
    if len(args) == 3 and args[0] == "check-spot":
        return check_spot(args[1], args[2])
    if len(args) == 2 and args[0] == "check-cubes":
        return check_cubes(args[1])
    if len(args) == 4 and args[0] == "close":
        return check_close(args[1], args[2], float(args[3]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
