#!/usr/bin/env python3
"""The lit test level and the check of its screenshot.

  render_check.py scene <folder>      writes the level's description and shaders into the folder
  render_check.py check <png>        checks the screenshot against the values the formulas give
  render_check.py cameras <folder>    writes a level of three overlapping cameras
  render_check.py check-cameras <png> checks that each pixel shows the last camera to cover it
  render_check.py check-sample <png>  checks the sample game's lit ground and crate
  render_check.py sky <folder>        writes a level drawn over the render settings' skybox
  render_check.py check-sky <png>     checks the box in front of the skybox and the skybox around it

The expected values come from the formulas of the drawing, not from an earlier image: the clear colour
where nothing is drawn, the unlit colour as it is, Lambert shading (albedo x light colour x intensity x
max(0, n.l) plus the ambient term) on each face of known normal for the forward-lit shader, and the
fixed-function result (ambient / 2 and the light through the material, doubled by the texture stage)
for the vertex-lit box. Pixels are sampled at the centre of each face, as projected through the
camera, away from the edges.
"""

import math
import struct
import sys
import zlib

import numpy as np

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

# The vertex-lit box uses the engine's default Diffuse, copied beside the description by the test.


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
        "  shader Diffuse.shader",
        "  color _Color %s" % color(VERTEX_COLOR),
        "  texture _MainTex White",
        "material Ground",
        "  shader ForwardLit.shader",
        "  color _Color %s" % color(GROUND_COLOR),
    ]
    return "\n".join(lines) + "\n"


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


# The sample game's level (SampleGame/Level0.scene): its camera, sun, ground and crate, whose shader
# (SampleGame/Shaders/Diffuse.shader) multiplies the texture by the fixed-function lighting.
SAMPLE_CAMERA = (np.array([0.0, 3.0, -10.0]), 10.0, 60.0)
SAMPLE_LIGHT = ((1.0, 0.95, 0.85), 0.5, 50.0)
SAMPLE_AMBIENT = (0.2, 0.2, 0.2)
SAMPLE_CLEAR = (49 / 255, 77 / 255, 121 / 255)
SAMPLE_SURFACES = [
    # name, point, normal, texture colour, material colour
    ("ground", (0.0, 0.0, -5.0), (0.0, 1.0, 0.0), (60, 140, 60), (0.8, 0.9, 0.8)),
    ("crate top", (3.0, 1.0, 2.0), (0.0, 1.0, 0.0), (150, 100, 50), (1.0, 1.0, 1.0)),
    ("crate front", (3.0, 0.5, 1.5), (0.0, 0.0, -1.0), (150, 100, 50), (1.0, 1.0, 1.0)),
]


def check_sample(path):
    global CAMERA_POSITION, CAMERA_PITCH, FOV
    image = read_png(path)
    height, width = image.shape[:2]
    CAMERA_POSITION, CAMERA_PITCH, FOV = SAMPLE_CAMERA
    color, intensity, pitch = SAMPLE_LIGHT
    a = math.radians(pitch)
    light = np.array([0.0, math.sin(a), -math.cos(a)])
    failures = 0
    checks = [("sky", (width // 2, 3), SAMPLE_CLEAR)]
    for name, point, normal, texel, albedo in SAMPLE_SURFACES:
        d = max(0.0, float(np.dot(normal, light)))
        expected = tuple(min(1.0, texel[i] / 255 * min(1.0, albedo[i] * SAMPLE_AMBIENT[i] * 0.5 + albedo[i] * color[i] * intensity * d))
                         for i in range(3))
        checks.append((name, project(point, width, height), expected))
    for name, (column, row), expected in checks:
        patch = image[row - 1:row + 2, column - 1:column + 2]
        worst = float(np.max(np.abs(patch - np.array(expected))))
        print("%s at (%d, %d): expected %s, found %s" % (name, column, row, tuple(round(v * 255, 1) for v in expected),
                                                       tuple(int(round(v * 255)) for v in patch[1, 1])))
        if worst > TOLERANCE:
            print("FAIL " + name)
            failures += 1
    return 1 if failures else 0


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


def read_png(path):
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
    raw = zlib.decompress(idat)
    stride = width * channels
    image = np.zeros((height, stride), dtype=np.int32)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = np.frombuffer(raw[start + 1:start + 1 + stride], dtype=np.uint8).astype(np.int32)
        out = np.zeros(stride, dtype=np.int32)
        for x in range(stride):
            left = out[x - channels] if x >= channels else 0
            up = previous[x]
            upleft = previous[x - channels] if x >= channels else 0
            if kind == 0:
                predictor = 0
            elif kind == 1:
                predictor = left
            elif kind == 2:
                predictor = up
            elif kind == 3:
                predictor = (left + up) // 2
            else:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upleft)
            out[x] = (row[x] + predictor) & 0xFF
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


def main():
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
