#!/usr/bin/env python3
"""The lit test level and the check of its screenshot.

  render_check.py scene <folder>      writes the level's description and shaders into the folder
  render_check.py check <png>        checks the screenshot against the values the formulas give
  render_check.py cameras <folder>    writes a level of three overlapping cameras
  render_check.py check-cameras <png> checks that each pixel shows the last camera to cover it
  render_check.py check-sample <png>  checks the sample game's lit ground (at its scaled size) and crate
  render_check.py shadow <folder>     writes a level of a box casting a shadow onto the ground
  render_check.py check-shadow <png>  checks the lit faces and the ground in and out of the footprint
  render_check.py skinned <folder>    writes a level of a two-bone bar whose upper bone a script turns
  render_check.py check-skinned <png> checks the bent bar against a numpy skinning of the writer's bar
  render_check.py trail <folder>      writes a level of a line and of a trail behind an object that moves
  render_check.py check-trail <png>   checks both strips against their projected outlines
  render_check.py pointlight <folder> writes a level of a ground lit by a point light alone
  render_check.py check-pointlight <png> checks the ground against the point light's falloff
  render_check.py sky <folder>        writes a level drawn over the render settings' skybox
  render_check.py check-sky <png>     checks the box in front of the skybox and the skybox around it
  render_check.py capture <folder> <path> writes the lit level with a camera of rendering path <path> whose
                                      script renders it and takes the screenshot itself
  render_check.py same <png> <png>    checks that two screenshots are 640 x 480 and hold the same pixels
  render_check.py target <folder>     writes a level whose second camera renders into a pooled texture that
                                      a box in front of the main camera shows
  render_check.py check-target <png>  checks the box's face shows the second camera's clear colour
  render_check.py check-textfield <png> checks a scrolled text field shows its text's tail as a label
                                      aligned to the right does
  render_check.py check-supersize <png> <width> <height> checks a shot of twice the screen's size shows the
                                      GUI's red rectangle over the clear colour at twice its place

The expected values come from the formulas of the drawing, not from an earlier image: the clear colour
where nothing is drawn, the unlit colour as it is, Lambert shading (albedo x light colour x intensity x
max(0, n.l) plus the ambient term) on each face of known normal for the forward-lit shader, and the
fixed-function result (ambient / 2 and the light through the material, doubled by the texture stage)
for the vertex-lit box. The shadow level lights the default Diffuse's forward passes with a directional
light casting hard shadows: the ground inside the box's footprint along the light is darker by the
shadow strength. Pixels are sampled at the centre of each face, as projected through the
camera, away from the edges.
"""

# Sections:
#   The lit test level
#   Cameras
#   The sample game's level
#   The sky
#   The shadow level
#   Moving parts
#   The point light
#   Images and the lit level's expectations
#   Render targets
#   The command line

import math
import os
import struct
import sys
import zlib

import numpy as np

# ---- The lit test level

WIDTH_FALLBACK = 640
BACKGROUND = (51 / 255, 102 / 255, 153 / 255)
AMBIENT = (0.2, 0.2, 0.2)
LIGHT_COLOR = (1.0, 0.9, 0.8)
LIGHT_INTENSITY = 0.4
LIGHT_PITCH = 50.0  # degrees about x: the light shines forward and down
CAMERA_POSITION = np.array([0.0, 6.0, -8.0])
CAMERA_PITCH = 35.0
FOV = 60.0
UNLIT_COLOR = (0.8, 0.2, 0.4)
LIT_COLOR = (0.6, 0.8, 0.4)
VERTEX_COLOR = (0.5, 0.7, 0.9)
GROUND_COLOR = (0.6, 0.6, 0.6)
BOXES = {"Unlit": (-2.5, UNLIT_COLOR), "Lit": (0.0, LIT_COLOR), "VertexLit": (2.5, VERTEX_COLOR)}
TOLERANCE = 2.5 / 255

UNLIT_SHADER = """Shader "Test/Unlit" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off Color [_Color] } }
}
"""

FORWARD_SHADER = """Shader "Test/ForwardLit" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader {
    Pass {
      Tags { "LIGHTMODE" = "ForwardBase" }
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "normal" Normal "!!GLSL
varying vec3 xlv_Normal;
#ifdef VERTEX
uniform mat4 _Object2World;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
void main() {
  float lambert = max(0.0, dot(normalize(xlv_Normal), _WorldSpaceLightPos0.xyz));
  vec3 ambient = gl_LightModel.ambient.rgb * 2.0;
  gl_FragColor = vec4(_Color.rgb * (_LightColor0.rgb * lambert + ambient), 1.0);
}
#endif
" } }
    }
  }
}
"""

# The vertex-lit box uses the engine's default VertexLit (without specular), copied beside the description by
# the test.


def scene_text():
    def color(c):
        return " ".join("%g" % v for v in c) + " 1"

    lines = [
        "gameobject Main Camera",
        "  position %g %g %g" % tuple(CAMERA_POSITION),
        "  rotation %g 0 0" % CAMERA_PITCH,
        "  camera fov %g near 0.3 far 100 clear 2 background %s" % (FOV, color(BACKGROUND)),
        "  script EndToEndScripts.dll CaptureFrame",
        "gameobject Sun",
        "  position 0 10 0",
        "  rotation %g 0 0" % LIGHT_PITCH,
        "  light directional color %s intensity %g" % (color(LIGHT_COLOR), LIGHT_INTENSITY),
        "gameobject Ground",
        "  meshfilter plane",
        "  meshrenderer Ground",
    ]
    for name, (x, _) in BOXES.items():
        lines += ["gameobject Box%s" % name, "  position %g 0.5 0" % x, "  meshfilter cube", "  meshrenderer %s" % name]
    lines += [
        "rendersettings",
        "  ambient %s" % color(AMBIENT),
        "material Unlit",
        "  shader Unlit.shader",
        "  color _Color %s" % color(UNLIT_COLOR),
        "material Lit",
        "  shader ForwardLit.shader",
        "  color _Color %s" % color(LIT_COLOR),
        "texture White",
        "  size 1 1",
        "  color 255 255 255 255",
        "material VertexLit",
        "  shader VertexLit.shader",
        "  color _Color %s" % color(VERTEX_COLOR),
        "  color _SpecColor 0 0 0 1",
        "  texture _MainTex White",
        "material Ground",
        "  shader ForwardLit.shader",
        "  color _Color %s" % color(GROUND_COLOR),
    ]
    return "\n".join(lines) + "\n"


# ---- Cameras

# Three cameras added in this order: (depth, normalized viewport x, y, width, height, clear colour). They
# render by depth, cameras of equal depth in the order they were added.
CAMERAS = [(1, 0.0, 0.0, 0.6, 0.6, (1.0, 0.0, 0.0)), (-1, 0.2, 0.2, 0.8, 0.8, (0.0, 1.0, 0.0)),
           (1, 0.4, 0.0, 0.6, 0.6, (0.0, 0.0, 1.0))]


def cameras_text():
    lines = []
    for i, (depth, x, y, w, h, c) in enumerate(CAMERAS):
        lines += ["gameobject Camera%d" % i,
                  "  camera clear 2 depth %g viewport %g %g %g %g background %g %g %g 1" % ((depth, x, y, w, h) + c)]
    lines += ["gameobject Shooter", "  script EndToEndScripts.dll CaptureFrame"]
    return "\n".join(lines) + "\n"


def check_cameras(path):
    image = read_png(path)
    height, width = image.shape[:2]
    order = sorted(range(len(CAMERAS)), key=lambda i: (CAMERAS[i][0], i))
    failures = 0
    for fy in np.linspace(0.05, 0.95, 10):
        for fx in np.linspace(0.05, 0.95, 10):
            expected = None
            for i in order:
                _, x, y, w, h, c = CAMERAS[i]
                if x <= fx < x + w and y <= fy < y + h:
                    expected = c
            column, row = int(fx * width), int(height - fy * height)
            if expected is None or row >= height:
                continue
            found = image[row, column]
            if float(np.max(np.abs(found - np.array(expected)))) > TOLERANCE:
                print("FAIL at (%.2f, %.2f): expected %s, found %s" % (fx, fy, expected, tuple(found)))
                failures += 1
    return 1 if failures else 0


# ---- The sample game's level

# The sample game's level (SampleGame/Level0.scene): its camera, sun, ground and crate, whose shader
# (SampleGame/Shaders/Diffuse.shader) multiplies the texture by the fixed-function lighting. The crate's
# texture is a 2 x 2 checker of two browns, so each face shows one brown at two diagonal quarters and the
# other brown at the other two.
SAMPLE_CAMERA = (np.array([0.0, 3.0, -10.0]), 10.0, 60.0)
SAMPLE_LIGHT = ((1.0, 0.95, 0.85), 0.5, 50.0)
SAMPLE_AMBIENT = (0.2, 0.2, 0.2)
SAMPLE_CLEAR = (49 / 255, 77 / 255, 121 / 255)
SAMPLE_CRATE = ((150, 100, 50), (90, 60, 30))
SAMPLE_CRATE_CENTER = np.array([3.0, 0.5, 2.0])


def sample_ground_range():
    """The darkest and the brightest texel of the ground's texture, the output "ground" of its procedural
    package (SampleGame/Ground.procedural) as the kit's python reference renders it."""
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "Runtime", "ProceduralKit"))
    import proc_reference
    with open(os.path.join(here, "..", "..", "SampleGame", "Ground.procedural")) as f:
        case = proc_reference.read_description(f.read())
    names = [output[4] for output in case["outputs"]]
    texels = proc_reference.render(case)[names.index("ground")].reshape(-1, 4)[:, :3].astype(float)
    return texels.min(axis=0), texels.max(axis=0)


def sample_lit(texel, albedo, normal):
    color, intensity, pitch = SAMPLE_LIGHT
    a = math.radians(pitch)
    light = np.array([0.0, math.sin(a), -math.cos(a)])
    d = max(0.0, float(np.dot(normal, light)))
    return tuple(min(1.0, texel[i] / 255 * min(1.0, albedo[i] * SAMPLE_AMBIENT[i] * 0.5 + albedo[i] * color[i] * intensity * d))
                 for i in range(3))


def check_sample(path):
    global CAMERA_POSITION, CAMERA_PITCH, FOV
    image = read_png(path)
    height, width = image.shape[:2]
    CAMERA_POSITION, CAMERA_PITCH, FOV = SAMPLE_CAMERA
    failures = 0

    def found_at(point):
        column, row = project(point, width, height)
        return (column, row), image[row - 1:row + 2, column - 1:column + 2]

    def report(name, where, expected, patch, ok):
        print("%s at %s: expected %s, found %s" % (name, where, tuple(round(v * 255, 1) for v in expected),
                                                 tuple(int(round(v * 255)) for v in patch[1, 1])))
        if not ok:
            print("FAIL " + name)
        return 0 if ok else 1

    def close(patch, expected):
        return float(np.max(np.abs(patch - np.array(expected)))) <= TOLERANCE

    sky = image[2:5, width // 2 - 1:width // 2 + 2]
    failures += report("sky", (width // 2, 3), SAMPLE_CLEAR, sky, close(sky, SAMPLE_CLEAR))
    # The ground's texture is generated as the level loads; seen through its mip maps, the lit ground lies
    # between its darkest and its brightest texel lit.
    darkest, brightest = (np.array(sample_lit(t, (0.8, 0.9, 0.8), (0.0, 1.0, 0.0))) for t in sample_ground_range())

    def lit_ground(patch):
        return bool(np.all(patch >= darkest - TOLERANCE) and np.all(patch <= brightest + TOLERANCE))

    name = "ground (between %s and %s)" % (tuple(round(v * 255) for v in darkest), tuple(round(v * 255) for v in brightest))
    where, patch = found_at((0.0, 0.0, -5.0))
    failures += report(name, where, brightest, patch, lit_ground(patch))
    # The ground is the 10 x 10 plane scaled 2 x 1 x 2: x = 6 lies on it only with its scale.
    where, patch = found_at((6.0, 0.0, 2.0))
    failures += report(name + " beyond the unscaled plane", where, brightest, patch, lit_ground(patch))

    # The front face (normal -z): one brown at the lower-left and upper-right quarters, the other at the
    # lower-right and upper-left ones.
    front = [sample_lit(t, (1.0, 1.0, 1.0), (0.0, 0.0, -1.0)) for t in SAMPLE_CRATE]
    quarters = [[(-0.25, -0.25), (0.25, 0.25)], [(0.25, -0.25), (-0.25, 0.25)]]
    patches = [[found_at(SAMPLE_CRATE_CENTER + np.array([dx, dy, -0.5])) for dx, dy in pair] for pair in quarters]
    first = 0 if close(patches[0][0][1], front[0]) else 1
    for k, pair in enumerate(patches):
        expected = front[first if k == 0 else 1 - first]
        for where, patch in pair:
            failures += report("crate front quarter %d" % k, where, expected, patch, close(patch, expected))
    # The top face lies at a grazing angle, a few pixels tall: its pixels lie between the two lit browns.
    top = [sample_lit(t, (1.0, 1.0, 1.0), (0.0, 1.0, 0.0)) for t in SAMPLE_CRATE]
    where, patch = found_at(SAMPLE_CRATE_CENTER + np.array([0.0, 0.5, 0.0]))
    low, high = np.minimum(top[0], top[1]) - TOLERANCE, np.maximum(top[0], top[1]) + TOLERANCE
    value = patch[1, 1]
    failures += report("crate top (between %s and %s)" % (tuple(round(v * 255) for v in top[1]), tuple(round(v * 255) for v in top[0])),
                       where, top[0], patch, bool(np.all(value >= low) and np.all(value <= high)))

    # The GUI layer: the badge's texture as it is (the GUI texture colour 0.5 doubled) in its square at the
    # upper right, and the title's white glyphs at the upper left with the sky to their right.
    badge = (220 / 255, 180 / 255, 40 / 255)
    centre = image[36:45, width - 44:width - 35]
    failures += report("GUI texture", (width - 40, 40), badge, centre, close(centre, badge))
    outside = image[36:45, width - 84:width - 75]
    failures += report("beside the GUI texture", (width - 80, 40), SAMPLE_CLEAR, outside, close(outside, SAMPLE_CLEAR))
    left, top = int(0.02 * width), int(0.02 * height)
    title = image[top:top + 32, left:left + 200]
    white = int(np.sum(np.all(title > 0.85, axis=2)))
    print("title: %d white pixels in the 200 x 32 block at (%d, %d)" % (white, left, top))
    if white < 40:
        print("FAIL the title's glyphs")
        failures += 1
    beyond = image[top:top + 32, left + 320:left + 420]
    failures += report("right of the title", (left + 370, top + 16), SAMPLE_CLEAR, beyond, close(beyond, SAMPLE_CLEAR))
    return 1 if failures else 0


# ---- The sky

SKY_COLOR = (0.3, 0.6, 0.1)
SKY_SHADER = """Shader "Test/Sky" {
  SubShader { Pass { ZWrite Off Cull Off Lighting Off Color (%g,%g,%g,1) } }
}
""" % SKY_COLOR


def sky_text():
    lines = [
        "gameobject Main Camera",
        "  position %g %g %g" % tuple(CAMERA_POSITION),
        "  rotation %g 0 0" % CAMERA_PITCH,
        "  camera fov %g near 0.3 far 100 clear 1" % FOV,
        "  script EndToEndScripts.dll CaptureFrame",
        "gameobject BoxUnlit",
        "  position 0 0.5 0",
        "  meshfilter cube",
        "  meshrenderer Unlit",
        "rendersettings",
        "  skybox Sky",
        "material Sky",
        "  shader Sky.shader",
        "material Unlit",
        "  shader Unlit.shader",
        "  color _Color %g %g %g 1" % UNLIT_COLOR,
    ]
    return "\n".join(lines) + "\n"


def check_sky(path):
    image = read_png(path)
    height, width = image.shape[:2]
    checks = [("box top", project([0.0, 1.0, 0.0], width, height), UNLIT_COLOR), ("sky", (width // 2, 3), SKY_COLOR),
              ("sky below", (3, height - 4), SKY_COLOR)]
    failures = 0
    for name, (column, row), expected in checks:
        found = image[row, column]
        print("%s at (%d, %d): expected %s, found %s" % (name, column, row, expected, tuple(found * 255)))
        if float(np.max(np.abs(found - np.array(expected)))) > TOLERANCE:
            print("FAIL " + name)
            failures += 1
    return 1 if failures else 0


# ---- The shadow level

# The shadow level: the default Diffuse on a ground plane and a box, the sun low in the west so that the
# box's shadow falls to its right (+x), where the camera sees it.
SHADOW_LIGHT_PITCH, SHADOW_LIGHT_YAW = 35.0, 90.0
SHADOW_LIGHT = (1.0, 1.0, 1.0)
SHADOW_INTENSITY = 0.4
SHADOW_STRENGTH = 0.6
SHADOW_GROUND = (0.6, 0.6, 0.6)
SHADOW_BOX = (0.5, 0.7, 0.9)
SHADOW_BOX_CENTER = np.array([0.0, 0.5, 0.0])


def shadow_light_forward():
    p, y = math.radians(SHADOW_LIGHT_PITCH), math.radians(SHADOW_LIGHT_YAW)
    return np.array([math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p)])


def shadow_text():
    lines = [
        "gameobject Main Camera",
        "  position %g %g %g" % tuple(CAMERA_POSITION),
        "  rotation %g 0 0" % CAMERA_PITCH,
        "  camera fov %g near 0.3 far 100 clear 2 background %g %g %g 1" % ((FOV,) + BACKGROUND),
        "  script EndToEndScripts.dll CaptureFrame",
        "gameobject Sun",
        "  position 0 10 0",
        "  rotation %g %g 0" % (SHADOW_LIGHT_PITCH, SHADOW_LIGHT_YAW),
        "  light directional color %g %g %g 1 intensity %g shadows 1 strength %g" % (SHADOW_LIGHT + (SHADOW_INTENSITY, SHADOW_STRENGTH)),
        "gameobject Ground",
        "  meshfilter plane",
        "  meshrenderer Ground",
        "gameobject Box",
        "  position %g %g %g" % tuple(SHADOW_BOX_CENTER),
        "  meshfilter cube",
        "  meshrenderer Box",
        "rendersettings",
        "  ambient %g %g %g 1" % AMBIENT,
        "texture White",
        "  size 1 1",
        "  color 255 255 255 255",
        "material Ground",
        "  shader Diffuse.shader",
        "  color _Color %g %g %g 1" % SHADOW_GROUND,
        "  texture _MainTex White",
        "material Box",
        "  shader Diffuse.shader",
        "  color _Color %g %g %g 1" % SHADOW_BOX,
        "  texture _MainTex White",
    ]
    return "\n".join(lines) + "\n"


def diffuse_forward(albedo, normal, lit):
    """The default Diffuse's base pass: albedo x (ambient + 2 x light x max(0, n.l) x shadow)."""
    d = max(0.0, float(np.dot(normal, -shadow_light_forward())))
    return tuple(min(1.0, albedo[i] * (AMBIENT[i] + 2.0 * SHADOW_LIGHT[i] * SHADOW_INTENSITY * d * lit)) for i in range(3))


def footprint():
    """The box's shadow on the ground: its eight corners moved along the light down to y = 0, as a convex
    polygon (x, z) in counter-clockwise order."""
    forward = shadow_light_forward()
    points = []
    for dx in (-0.5, 0.5):
        for dy in (-0.5, 0.5):
            for dz in (-0.5, 0.5):
                c = SHADOW_BOX_CENTER + np.array([dx, dy, dz])
                t = c[1] / -forward[1]
                p = c + t * forward
                points.append((p[0], p[2]))
    points = sorted(set(points))
    # Monotone chain convex hull.
    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def signed_distance_inside(polygon, x, z):
    """Distance of (x, z) from the polygon's border, positive inside."""
    best = float("inf")
    inside = True
    for i in range(len(polygon)):
        a, b = np.array(polygon[i]), np.array(polygon[(i + 1) % len(polygon)])
        edge, rel = b - a, np.array([x, z]) - a
        if edge[0] * rel[1] - edge[1] * rel[0] < 0:
            inside = False
        t = max(0.0, min(1.0, float(rel @ edge) / float(edge @ edge)))
        best = min(best, float(np.linalg.norm(rel - t * edge)))
    return best if inside else -best


def ray_hits_box(origin, target):
    lo, hi = SHADOW_BOX_CENTER - 0.5, SHADOW_BOX_CENTER + 0.5
    d = target - origin
    t0, t1 = 0.0, 0.999
    for k in range(3):
        if abs(d[k]) < 1e-12:
            if origin[k] < lo[k] or origin[k] > hi[k]:
                return False
            continue
        a, b = (lo[k] - origin[k]) / d[k], (hi[k] - origin[k]) / d[k]
        t0, t1 = max(t0, min(a, b)), min(t1, max(a, b))
    return t0 <= t1


def check_shadow(path):
    image = read_png(path)
    height, width = image.shape[:2]
    polygon = footprint()
    failures, shadowed, lit = 0, 0, 0
    up = np.array([0.0, 1.0, 0.0])
    checks = [("box top", project(SHADOW_BOX_CENTER + [0, 0.5, 0], width, height), diffuse_forward(SHADOW_BOX, up, 1.0)),
              ("box front", project(SHADOW_BOX_CENTER + [0, 0, -0.5], width, height), diffuse_forward(SHADOW_BOX, np.array([0.0, 0.0, -1.0]), 1.0))]
    for x in np.arange(-3.0, 3.01, 0.25):
        for z in np.arange(-3.0, 3.01, 0.25):
            point = np.array([x, 0.0, z])
            if ray_hits_box(CAMERA_POSITION, point):
                continue
            inside = signed_distance_inside(polygon, x, z)
            if abs(inside) < 0.2 or (abs(x) < 0.7 and abs(z) < 0.7):
                continue
            column, row = project(point, width, height)
            if not (1 <= column < width - 1 and 1 <= row < height - 1):
                continue
            in_shadow = inside > 0
            shadowed += in_shadow
            lit += not in_shadow
            checks.append(("ground %s (%.2f, %.2f)" % ("in shadow" if in_shadow else "lit", x, z), (column, row),
                           diffuse_forward(SHADOW_GROUND, up, 1.0 - SHADOW_STRENGTH if in_shadow else 1.0)))
    for name, (column, row), expected in checks:
        patch = image[row - 1:row + 2, column - 1:column + 2]
        worst = float(np.max(np.abs(patch - np.array(expected))))
        if worst > TOLERANCE or not name.startswith("ground"):
            print("%s at (%d, %d): expected %s, found %s" % (name, column, row, tuple(round(v * 255, 1) for v in expected),
                                                           tuple(int(round(v * 255)) for v in patch[1, 1])))
        if worst > TOLERANCE:
            print("FAIL " + name)
            failures += 1
    print("%d ground points in the shadow, %d lit, %d failures" % (shadowed, lit, failures))
    if shadowed < 4 or lit < 20:
        print("FAIL too few ground points checked")
        return 1
    return 1 if failures else 0


# ---- Moving parts

# Levels with moving parts, drawn unlit so that only their shapes count. The camera looks along +z.
MOTION_BACKGROUND = (0.1, 0.1, 0.1)
BAR_COLOR = (0.9, 0.3, 0.2)
LINE_COLOR = (0.2, 0.9, 0.3)
TRAIL_COLOR = (0.2, 0.4, 0.9)
SKINNED_CAMERA = (np.array([0.5, 1.0, -4.0]), 0.0, 60.0)
TRAIL_CAMERA = (np.array([0.0, 0.0, -6.0]), 0.0, 60.0)
LINE_POINTS = [(-2.0, 1.5, 0.0), (2.0, 1.5, 0.0)]
LINE_WIDTH = 0.3
# The mover starts at TRAIL_PLACE; a trail records nothing until its object moves, so it runs from the
# first frame's place (half a unit on) to the last one (4 units on).
TRAIL_PLACE = (-2.0, -1.0, 0.0)
TRAIL_START, TRAIL_END = (-1.5, -1.0, 0.0), (2.0, -1.0, 0.0)
TRAIL_WIDTH = 0.4


def motion_camera_lines(camera):
    position, pitch, fov = camera
    return ["gameobject Main Camera",
            "  position %g %g %g" % tuple(position),
            "  rotation %g 0 0" % pitch,
            "  camera fov %g near 0.3 far 100 clear 2 background %g %g %g 1" % ((fov,) + MOTION_BACKGROUND),
            "  script EndToEndScripts.dll CaptureFrame"]


def skinned_text():
    lines = motion_camera_lines(SKINNED_CAMERA) + [
        "gameobject Bone0",
        "gameobject Bone1",
        "  parent Bone0",
        "  position 0 1 0",
        "  script EndToEndScripts.dll TurnBone",
        "gameobject Bar",
        "  skinnedmeshrenderer bones Bone0 Bone1 materials Bar",
        "material Bar",
        "  shader Unlit.shader",
        "  color _Color %g %g %g 1" % BAR_COLOR,
    ]
    return "\n".join(lines) + "\n"


def trail_text():
    lines = motion_camera_lines(TRAIL_CAMERA) + [
        "gameobject Line",
        "  linerenderer Line",
        "  line width %g %g" % (LINE_WIDTH, LINE_WIDTH),
        "  line points " + " ".join("%g %g %g" % p for p in LINE_POINTS),
        "gameobject Mover",
        "  position %g %g %g" % TRAIL_PLACE,
        "  trailrenderer Trail",
        "  trail time 30",
        "  trail width %g %g" % (TRAIL_WIDTH, TRAIL_WIDTH),
        "  script EndToEndScripts.dll MoveRight",
        "material Line",
        "  shader Unlit.shader",
        "  color _Color %g %g %g 1" % LINE_COLOR,
        "material Trail",
        "  shader Unlit.shader",
        "  color _Color %g %g %g 1" % TRAIL_COLOR,
    ]
    return "\n".join(lines) + "\n"


def skinned_bar_triangles(angle_degrees):
    """The writer's bar over two bones (rings of four vertices every half unit from y = 0 to 2, each ring
    weighted between the bones below and above it), skinned with the second bone (at y = 1) turned about
    z: linear blend skinning of the bind-pose vertices, as numpy computes it."""
    corners = [(-0.25, -0.25), (0.25, -0.25), (0.25, 0.25), (-0.25, 0.25)]
    a = math.radians(angle_degrees)
    turn = np.array([[math.cos(a), -math.sin(a), 0.0], [math.sin(a), math.cos(a), 0.0], [0.0, 0.0, 1.0]])
    pivot = np.array([0.0, 1.0, 0.0])
    vertices = []
    for r in range(5):
        y = 0.5 * r
        below = min(int(y), 1)
        above = min(below + 1, 1)
        t = min(y - below, 1.0)
        w1 = 0.0 if above == below else t
        if above == below and below == 1:
            w1 = 1.0
        for x, z in corners:
            p = np.array([x, y, z])
            moved = turn @ (p - pivot) + pivot
            vertices.append((1.0 - w1) * p + w1 * moved)
    triangles = []
    for r in range(4):
        for c in range(4):
            i, j = 4 * r + c, 4 * r + (c + 1) % 4
            triangles.append((vertices[i], vertices[i + 4], vertices[j + 4]))
            triangles.append((vertices[i], vertices[j + 4], vertices[j]))
    return triangles


def coverage(triangles, width, height):
    """Which pixel centres the projected triangles cover (either winding)."""
    ys, xs = np.mgrid[0:height, 0:width]
    px, py = xs + 0.5, ys + 0.5
    covered = np.zeros((height, width), dtype=bool)
    for triangle in triangles:
        pts = []
        for p in triangle:
            column, row = project_float(p, width, height)
            pts.append((column, row))
        (x0, y0), (x1, y1), (x2, y2) = pts
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-9:
            continue
        w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
        w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
        w2 = 1.0 - w0 - w1
        covered |= (w0 >= 0) & (w1 >= 0) & (w2 >= 0)
    return covered


def check_shape(image, covered, color, margin=2):
    """Pixels deep inside the covered area show the colour, pixels far from it the background."""
    height, width = covered.shape
    inside = covered.copy()
    outside = ~covered
    for dy in range(-margin, margin + 1):
        for dx in range(-margin, margin + 1):
            shifted = np.roll(np.roll(covered, dy, axis=0), dx, axis=1)
            inside &= shifted
            outside &= ~shifted
    inside[:margin + 1, :] = inside[-margin - 1:, :] = False
    outside[:margin + 1, :] = outside[-margin - 1:, :] = False
    wrong_in = np.max(np.abs(image - np.array(color)), axis=2) > TOLERANCE
    wrong_out = np.max(np.abs(image - np.array(MOTION_BACKGROUND)), axis=2) > TOLERANCE
    bad_in, bad_out = int(np.sum(inside & wrong_in)), int(np.sum(outside & wrong_out))
    print("%d pixels inside (%d wrong), %d outside (%d wrong)" % (int(np.sum(inside)), bad_in, int(np.sum(outside)), bad_out))
    for name, mask in (("inside", inside & wrong_in), ("outside", outside & wrong_out)):
        rows, cols = np.nonzero(mask)
        for r, c in list(zip(rows, cols))[:5]:
            print("FAIL %s pixel (%d, %d): %s" % (name, c, r, tuple(int(round(v * 255)) for v in image[r, c])))
    return bad_in, bad_out, int(np.sum(inside))


def project_float(point, width, height):
    right, up, forward = camera_basis()
    d = np.asarray(point, dtype=float) - CAMERA_POSITION
    x, y, z = d @ right, d @ up, d @ forward
    cot = 1.0 / math.tan(math.radians(FOV) / 2)
    column = (x / z * cot / (width / height) * 0.5 + 0.5) * width
    row = height - (y / z * cot * 0.5 + 0.5) * height
    return column, row


def check_skinned(path):
    global CAMERA_POSITION, CAMERA_PITCH, FOV
    image = read_png(path)
    height, width = image.shape[:2]
    CAMERA_POSITION, CAMERA_PITCH, FOV = SKINNED_CAMERA
    bent = coverage(skinned_bar_triangles(-90.0), width, height)
    straight = coverage(skinned_bar_triangles(0.0), width, height)
    bad_in, bad_out, inside = check_shape(image, bent, BAR_COLOR)
    # The bend shows: where the straight bar's top would be, the background; where the turned arm lies,
    # the bar.
    top = project(np.array([0.0, 1.85, -0.25]), width, height)
    arm = project(np.array([0.85, 1.0, -0.25]), width, height)
    failures = bad_in + bad_out
    for name, (column, row), expected, bent_there in (("straight bar's top", top, MOTION_BACKGROUND, False),
                                                      ("turned arm", arm, BAR_COLOR, True)):
        # The model itself tells the two shapes apart at this pixel.
        model = bent[row, column] == bent_there and straight[row, column] != bent_there
        found = image[row, column]
        print("%s at (%d, %d): expected %s, found %s" % (name, column, row, expected, tuple(int(round(v * 255)) for v in found)))
        if not model or float(np.max(np.abs(found - np.array(expected)))) > TOLERANCE:
            print("FAIL " + name)
            failures += 1
    if inside < 500:
        print("FAIL the bar covers too few pixels")
        failures += 1
    return 1 if failures else 0


def strip_triangles(start, end, width):
    """A camera-facing strip from start to end (in the xy plane: the camera looks along +z)."""
    a, b = np.array(start), np.array(end)
    direction = (b - a) / np.linalg.norm(b - a)
    side = np.array([-direction[1], direction[0], 0.0]) * width / 2
    return [(a - side, a + side, b + side), (a - side, b + side, b - side)]


def check_trail(path):
    global CAMERA_POSITION, CAMERA_PITCH, FOV
    image = read_png(path)
    height, width = image.shape[:2]
    CAMERA_POSITION, CAMERA_PITCH, FOV = TRAIL_CAMERA
    failures = 0
    for name, triangles, color in (("line", strip_triangles(LINE_POINTS[0], LINE_POINTS[1], LINE_WIDTH), LINE_COLOR),
                                   ("trail", strip_triangles(TRAIL_START, TRAIL_END, TRAIL_WIDTH), TRAIL_COLOR)):
        covered = coverage(triangles, width, height)
        # Only the strip's own neighbourhood: the other strip lies far above or below.
        band = np.zeros_like(covered)
        _, row = project((np.array(triangles[0][0]) + np.array(triangles[0][1])) / 2, width, height)
        band[max(0, row - 80):row + 80, :] = True
        print(name + ":")
        inside_image = np.where(band[:, :, None], image, np.array(MOTION_BACKGROUND))
        bad_in, bad_out, inside = check_shape(inside_image, covered, color)
        failures += bad_in + bad_out + (inside < 200)
    return 1 if failures else 0


# ---- The point light

# The point-light level: the default Diffuse ground lit by a point light only, through its add pass: the
# light's falloff is the engine's attenuation curve, 1 / (1 + 25 x) for x = d^2 / range^2 below 0.64,
# fading linearly to 0 at x = 1.
POINT_LIGHT = np.array([0.0, 1.5, 0.0])
POINT_RANGE = 5.0
POINT_COLOR = (1.0, 0.9, 0.8)


def pointlight_text():
    lines = [
        "gameobject Main Camera",
        "  position %g %g %g" % tuple(CAMERA_POSITION),
        "  rotation %g 0 0" % CAMERA_PITCH,
        "  camera fov %g near 0.3 far 100 clear 2 background %g %g %g 1" % ((FOV,) + BACKGROUND),
        "  script EndToEndScripts.dll CaptureFrame",
        "gameobject Lamp",
        "  position %g %g %g" % tuple(POINT_LIGHT),
        "  light point color %g %g %g 1 intensity 1 range %g" % (POINT_COLOR + (POINT_RANGE,)),
        "gameobject Ground",
        "  meshfilter plane",
        "  meshrenderer Ground",
        "rendersettings",
        "  ambient %g %g %g 1" % AMBIENT,
        "texture White",
        "  size 1 1",
        "  color 255 255 255 255",
        "material Ground",
        "  shader Diffuse.shader",
        "  color _Color %g %g %g 1" % SHADOW_GROUND,
        "  texture _MainTex White",
    ]
    return "\n".join(lines) + "\n"


def attenuation_curve(x):
    a = 1.0 / (1.0 + 25.0 * x)
    if x < 0.64:
        return a
    if x > 1.0:
        return 0.0
    return a * ((x - 0.64) / -0.36 + 1.0)


def check_pointlight(path):
    image = read_png(path)
    height, width = image.shape[:2]
    failures, lit, dark = 0, 0, 0
    for x in np.arange(-4.5, 4.51, 0.5):
        for z in np.arange(-4.5, 4.51, 0.5):
            point = np.array([x, 0.0, z])
            to_light = POINT_LIGHT - point
            d2 = float(to_light @ to_light)
            ratio = d2 / (POINT_RANGE * POINT_RANGE)
            # Away from the fade's bend and the range's edge, where the 1024-texel curve is coarse.
            if 0.55 < ratio < 1.1:
                continue
            column, row = project(point, width, height)
            if not (1 <= column < width - 1 and 1 <= row < height - 1):
                continue
            lambert = max(0.0, float(to_light[1]) / math.sqrt(d2))
            atten = attenuation_curve(ratio)
            expected = tuple(min(1.0, SHADOW_GROUND[i] * (AMBIENT[i] + 2.0 * POINT_COLOR[i] * lambert * atten)) for i in range(3))
            lit += atten > 0
            dark += atten == 0
            # The pixel itself: next to the light the falloff changes too fast for a patch.
            found = image[row, column]
            if float(np.max(np.abs(found - np.array(expected)))) > TOLERANCE:
                print("FAIL ground (%.1f, %.1f) at (%d, %d): expected %s, found %s" % (x, z, column, row, tuple(round(v * 255, 1) for v in expected),
                                                                                     tuple(int(round(v * 255)) for v in found)))
                failures += 1
    print("%d lit and %d unlit ground points checked, %d failures" % (lit, dark, failures))
    if lit < 10 or dark < 10:
        print("FAIL too few ground points checked")
        return 1
    return 1 if failures else 0


# ---- Images and the lit level's expectations

def read_png(path):
    """An 8-bit RGB or RGBA PNG as a height x width x 3 array of floats in 0..1. Rows filtered with none,
    sub or up are undone with numpy over the whole row; average and Paeth, whose bytes depend on the byte
    just undone, one byte at a time."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            chunks["IHDR"] = body
        elif kind == b"IDAT":
            idat += body
    width, height, depth, color_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks["IHDR"])
    assert depth == 8 and interlace == 0 and color_type in (2, 6), "8-bit RGB or RGBA PNG expected"
    channels = 4 if color_type == 6 else 3
    stride = width * channels
    raw = np.frombuffer(zlib.decompress(idat), dtype=np.uint8)
    assert raw.size >= height * (stride + 1), "PNG data shorter than its rows"
    rows = raw[:height * (stride + 1)].reshape(height, stride + 1)
    image = np.zeros((height, stride), dtype=np.int32)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        kind = int(rows[y, 0])
        row = rows[y, 1:].astype(np.int32)
        if kind == 0:
            out = row
        elif kind == 1:
            out = np.cumsum(row.reshape(width, channels), axis=0).reshape(stride) & 0xFF
        elif kind == 2:
            out = (row + previous) & 0xFF
        else:
            r, up, out = row.tolist(), previous.tolist(), [0] * stride
            for x in range(stride):
                left = out[x - channels] if x >= channels else 0
                if kind == 3:
                    predictor = (left + up[x]) // 2
                else:
                    upleft = up[x - channels] if x >= channels else 0
                    p = left + up[x] - upleft
                    pa, pb, pc = abs(p - left), abs(p - up[x]), abs(p - upleft)
                    predictor = left if pa <= pb and pa <= pc else (up[x] if pb <= pc else upleft)
                out[x] = (r[x] + predictor) & 0xFF
            out = np.array(out, dtype=np.int32)
        image[y] = out
        previous = out
    return image.reshape(height, width, channels)[:, :, :3] / 255.0


def camera_basis():
    a = math.radians(CAMERA_PITCH)
    right = np.array([1.0, 0.0, 0.0])
    up = np.array([0.0, math.cos(a), math.sin(a)])
    forward = np.array([0.0, -math.sin(a), math.cos(a)])
    return right, up, forward


def project(point, width, height):
    right, up, forward = camera_basis()
    d = np.asarray(point, dtype=float) - CAMERA_POSITION
    x, y, z = d @ right, d @ up, d @ forward
    cot = 1.0 / math.tan(math.radians(FOV) / 2)
    ndc_x = x / z * cot / (width / height)
    ndc_y = y / z * cot
    column = (ndc_x * 0.5 + 0.5) * width
    row_from_bottom = (ndc_y * 0.5 + 0.5) * height
    return int(column), int(height - row_from_bottom)


def to_light():
    a = math.radians(LIGHT_PITCH)
    forward = np.array([0.0, -math.sin(a), math.cos(a)])
    return -forward


def lambert(albedo, normal):
    d = max(0.0, float(np.dot(normal, to_light())))
    return tuple(albedo[i] * (LIGHT_COLOR[i] * LIGHT_INTENSITY * d + AMBIENT[i]) for i in range(3))


def fixed_function(albedo, normal):
    d = max(0.0, float(np.dot(normal, to_light())))
    primary = [min(1.0, albedo[i] * AMBIENT[i] * 0.5 + albedo[i] * LIGHT_COLOR[i] * LIGHT_INTENSITY * d) for i in range(3)]
    return tuple(min(1.0, 2.0 * p) for p in primary)


def expectations(width, height):
    faces = {"top": (np.array([0.0, 1.0, 0.0]), np.array([0.0, 0.5, 0.0])),
             "front": (np.array([0.0, 0.0, -1.0]), np.array([0.0, 0.0, -0.5]))}
    out = []
    for name, (x, albedo) in BOXES.items():
        center = np.array([x, 0.5, 0.0])
        for face, (normal, offset) in faces.items():
            if name == "Unlit":
                value = albedo
            elif name == "Lit":
                value = lambert(albedo, normal)
            else:
                value = fixed_function(albedo, normal)
            out.append(("%s %s" % (name, face), project(center + offset, width, height), value))
    out.append(("ground", project([0.0, 0.0, -3.0], width, height), lambert(GROUND_COLOR, np.array([0.0, 1.0, 0.0]))))
    out.append(("clear colour", (width // 2, 3), BACKGROUND))
    return out


def check(path):
    image = read_png(path)
    height, width = image.shape[:2]
    failures = []
    for name, (column, row), expected in expectations(width, height):
        if not (1 <= column < width - 1 and 1 <= row < height - 1):
            failures.append("%s: (%d, %d) lies outside the %dx%d frame" % (name, column, row, width, height))
            continue
        patch = image[row - 1:row + 2, column - 1:column + 2]
        worst = float(np.max(np.abs(patch - np.array(expected))))
        found = patch[1, 1] * 255
        line = "%s at (%d, %d): expected %s, found %s" % (name, column, row, tuple(round(v * 255, 1) for v in expected),
                                                         tuple(int(round(v)) for v in found))
        print(line)
        if worst > TOLERANCE:
            failures.append(line)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


def capture_text(path):
    text = scene_text()
    camera = "  camera fov %g near 0.3 far 100 clear 2" % FOV
    assert camera in text
    text = text.replace(camera, camera.replace(" clear 2", " path %d clear 2" % path))
    return text.replace("script EndToEndScripts.dll CaptureFrame", "script EndToEndScripts.dll RenderAndCapture")


def check_same(first, second):
    a, b = read_png(first), read_png(second)
    failures = []
    for name, image in (("first", a), ("second", b)):
        if image.shape[:2] != (480, 640):
            failures.append("%s is %d x %d, not 640 x 480" % (name, image.shape[1], image.shape[0]))
    if not failures:
        differing = np.argwhere(np.any(np.abs(a - b) > 0.5 / 255, axis=2))
        if len(differing):
            y, x = differing[0]
            failures.append("%d pixels differ, the first at (%d, %d): %s and %s" % (len(differing), x, y, a[y, x] * 255, b[y, x] * 255))
        # The picture is the lit level, not a cleared or unwritten buffer.
        elif len(np.unique(a.reshape(-1, 3), axis=0)) < 4:
            failures.append("the screenshots hold fewer than four colours")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


# ---- Render targets

TARGET_CLEAR = (0.9, 0.3, 0.1)
TEXTURED_SHADER = """Shader "Test/Textured" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }
}
"""


def target_text():
    lines = [
        "gameobject Main Camera",
        "  position 0 0 -3",
        "  camera fov 60 near 0.3 far 100 clear 2 background %g %g %g 1" % BACKGROUND,
        "  script EndToEndScripts.dll ShowTargetTexture",
        "gameobject Feeder",
        "  position 0 100 0",
        "  camera fov 60 near 0.3 far 10 clear 2 depth -1 background %g %g %g 1" % TARGET_CLEAR,
        "gameobject Screen",
        "  meshfilter cube",
        "  meshrenderer Shown",
        "texture White",
        "  size 1 1",
        "  color 255 255 255 255",
        "material Shown",
        "  shader Textured.shader",
        "  texture _MainTex White",
    ]
    return "\n".join(lines) + "\n"


def check_target(path):
    image = read_png(path)
    height, width = image.shape[:2]
    failures = 0
    centre = image[height // 2 - 4:height // 2 + 4, width // 2 - 4:width // 2 + 4]
    if not np.all(np.abs(centre - np.array(TARGET_CLEAR)) <= TOLERANCE):
        print("FAIL the box's face shows %s, not the feeder's clear colour %s" % (centre[4, 4] * 255, np.array(TARGET_CLEAR) * 255))
        failures += 1
    corner = image[2:6, 2:6]
    if not np.all(np.abs(corner - np.array(BACKGROUND)) <= TOLERANCE):
        print("FAIL the corner shows %s, not the main camera's background" % (corner[0, 0] * 255))
        failures += 1
    return 1 if failures else 0


def check_supersize(path, width, height):
    """A shot at twice the screen's width x height: the GUI's red rectangle (50, 40, 200, 100) of the screen
    covers exactly (100, 80, 400, 200) of it, the camera's clear colour the rest."""
    image = read_png(path)
    failures = []
    if image.shape[:2] != (2 * height, 2 * width):
        failures.append("the shot is %d x %d, not %d x %d" % (image.shape[1], image.shape[0], 2 * width, 2 * height))
    else:
        expected = np.empty_like(image)
        expected[:, :] = BACKGROUND
        expected[80:280, 100:500] = (1.0, 0.0, 0.0)
        wrong = np.argwhere(np.any(np.abs(image - expected) > 1.5 / 255, axis=2))
        if len(wrong):
            y, x = wrong[0]
            failures.append("%d pixels differ from the GUI over the clear colour, the first at (%d, %d): %s" %
                            (len(wrong), x, y, tuple(int(round(v * 255)) for v in image[y, x])))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


def check_textfield(path):
    """TextFieldScroll's screen: the field (100, 100, 160, 26) shows its text as the label aligned to the
    right (100, 200, 160, 26) does, the tail of a text wider than the field, pixel for pixel."""
    image = read_png(path)
    field, label = image[100:126, 100:260], image[200:226, 100:260]
    text_pixels = int(np.sum(np.max(label, axis=2) > 0.5))
    worst = float(np.max(np.abs(field - label)))
    print("%d text pixels in the label; the field differs by at most %.1f levels" % (text_pixels, worst * 255))
    if text_pixels < 100:
        print("FAIL the label shows no text")
        return 1
    if worst > 1.5 / 255:
        y, x = np.unravel_index(np.argmax(np.max(np.abs(field - label), axis=2)), field.shape[:2])
        print("FAIL the field differs at (%d, %d)" % (100 + x, 100 + y))
        return 1
    return 0


# ---- The command line

def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "check-textfield":
        return check_textfield(sys.argv[2])
    if len(sys.argv) >= 5 and sys.argv[1] == "check-supersize":
        return check_supersize(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    if len(sys.argv) >= 3 and sys.argv[1] == "target":
        open(sys.argv[2] + "/target.scene", "w").write(target_text())
        open(sys.argv[2] + "/Textured.shader", "w").write(TEXTURED_SHADER)
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "check-target":
        return check_target(sys.argv[2])
    if len(sys.argv) >= 4 and sys.argv[1] == "capture":
        folder = sys.argv[2]
        open(folder + "/capture.scene", "w").write(capture_text(int(sys.argv[3])))
        open(folder + "/Unlit.shader", "w").write(UNLIT_SHADER)
        open(folder + "/ForwardLit.shader", "w").write(FORWARD_SHADER)
        return 0
    if len(sys.argv) >= 4 and sys.argv[1] == "same":
        return check_same(sys.argv[2], sys.argv[3])
    if len(sys.argv) >= 3 and sys.argv[1] == "scene":
        folder = sys.argv[2]
        open(folder + "/lit.scene", "w").write(scene_text())
        open(folder + "/Unlit.shader", "w").write(UNLIT_SHADER)
        open(folder + "/ForwardLit.shader", "w").write(FORWARD_SHADER)
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "check":
        return check(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "cameras":
        open(sys.argv[2] + "/cameras.scene", "w").write(cameras_text())
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "sky":
        open(sys.argv[2] + "/sky.scene", "w").write(sky_text())
        open(sys.argv[2] + "/Sky.shader", "w").write(SKY_SHADER)
        open(sys.argv[2] + "/Unlit.shader", "w").write(UNLIT_SHADER)
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "shadow":
        open(sys.argv[2] + "/shadow.scene", "w").write(shadow_text())
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "pointlight":
        open(sys.argv[2] + "/pointlight.scene", "w").write(pointlight_text())
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "check-pointlight":
        return check_pointlight(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "check-shadow":
        return check_shadow(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] in ("skinned", "trail"):
        text = skinned_text() if sys.argv[1] == "skinned" else trail_text()
        open(sys.argv[2] + "/" + sys.argv[1] + ".scene", "w").write(text)
        open(sys.argv[2] + "/Unlit.shader", "w").write(UNLIT_SHADER)
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "check-skinned":
        return check_skinned(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "check-trail":
        return check_trail(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "check-sky":
        return check_sky(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "check-sample":
        return check_sample(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "check-cameras":
        return check_cameras(sys.argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
