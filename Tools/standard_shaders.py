#!/usr/bin/env python3
"""Writes the lit standard shaders beside "Diffuse" in Runtime/Shaders/DefaultShaders.

  standard_shaders.py <DefaultShaders folder>           writes the files
  standard_shaders.py --check <DefaultShaders folder>   exit status 1, naming the files, when a file is
                                                        not what this script writes

Every shader of the family is "Diffuse" with some of four traits: specular (Blinn-Phong highlights of
"_SpecColor", the exponent "_Shininess" x 128, the texture's alpha the gloss), bumped (the normal read
from "_BumpMap" in tangent space), transparent (blended by alpha, drawn after the opaque queue, no
shadows received) and cutout (pixels whose alpha is below "_Cutoff" are not drawn, in every pass and in
the shadows). One GLSL text per pass holds every trait under the preprocessor; a shader's programs define
its traits and their variant's keywords ahead of it. The passes and variants are Diffuse's: the forward
base and add passes with their shadow and lightmap variants, the deferred base and final passes (the base
pass stores the shininess in the normal buffer's alpha, the lighting pass stores the highlights in the
light buffer's alpha, the final pass tints them by "_SpecColor" and the gloss), the shadow caster and
collector (cutouts sampling their texture), and a vertex-lit sub-shader. The shadow passes and the
lightmap passes of the vertex-lit path are Diffuse's own texts, read from Diffuse.shader.
"""

import os
import sys
import textwrap

# name, file, traits
FAMILY = [
    ("Specular", "Specular.shader", {"specular"}),
    ("Bumped Diffuse", "Bumped-Diffuse.shader", {"bumped"}),
    ("Bumped Specular", "Bumped-Specular.shader", {"bumped", "specular"}),
    ("Transparent/Specular", "Transparent-Specular.shader", {"transparent", "specular"}),
    ("Transparent/Bumped Diffuse", "Transparent-Bumped-Diffuse.shader", {"transparent", "bumped"}),
    ("Transparent/Bumped Specular", "Transparent-Bumped-Specular.shader", {"transparent", "bumped", "specular"}),
    ("Transparent/Cutout/Diffuse", "Transparent-Cutout-Diffuse.shader", {"cutout"}),
    ("Transparent/Cutout/Specular", "Transparent-Cutout-Specular.shader", {"cutout", "specular"}),
    ("Transparent/Cutout/Bumped Diffuse", "Transparent-Cutout-Bumped-Diffuse.shader", {"cutout", "bumped"}),
    ("Transparent/Cutout/Bumped Specular", "Transparent-Cutout-Bumped-Specular.shader", {"cutout", "bumped", "specular"}),
]

TRAIT_DEFINES = [("specular", "STD_SPECULAR"), ("bumped", "STD_BUMPED"), ("transparent", "STD_TRANSPARENT"), ("cutout", "STD_CUTOUT")]

BASE_KEYWORDS = [[], ["SHADOWS_SCREEN"], ["VERTEXLIGHT_ON"], ["SHADOWS_SCREEN", "VERTEXLIGHT_ON"], ["LIGHTMAP_ON"],
                 ["SHADOWS_SCREEN", "LIGHTMAP_ON"], ["VERTEXLIGHT_ON", "LIGHTMAP_ON"], ["SHADOWS_SCREEN", "VERTEXLIGHT_ON", "LIGHTMAP_ON"]]
TRANSPARENT_BASE_KEYWORDS = [[], ["VERTEXLIGHT_ON"]]
ADD_KEYWORDS = [["POINT"], ["DIRECTIONAL"], ["SPOT"], ["POINT_COOKIE"], ["DIRECTIONAL_COOKIE"], ["SPOT", "SHADOWS_DEPTH"],
                ["SPOT", "SHADOWS_DEPTH", "SHADOWS_NATIVE"], ["POINT", "SHADOWS_CUBE"], ["DIRECTIONAL", "SHADOWS_SCREEN"],
                ["DIRECTIONAL_COOKIE", "SHADOWS_SCREEN"]]
TRANSPARENT_ADD_KEYWORDS = ADD_KEYWORDS[:5]
FINAL_KEYWORDS = [[], ["HDR_LIGHT_PREPASS_ON"], ["LIGHTMAP_ON"], ["HDR_LIGHT_PREPASS_ON", "LIGHTMAP_ON"]]

# The surface: albedo, alpha test, the normal and the highlight, shared by the fragment programs.
SURFACE_UNIFORMS = """uniform sampler2D _MainTex;
uniform vec4 _Color;
#ifdef STD_BUMPED
uniform sampler2D _BumpMap;
#endif
#ifdef STD_CUTOUT
uniform float _Cutoff;
#endif
#ifdef STD_SPECULAR
uniform vec4 _SpecColor;
uniform float _Shininess;
uniform vec4 _WorldSpaceCameraPos;
#endif
// The world normal: the interpolated one, or the normal map's in the surface's tangent frame. A normal
// map keeps x in alpha and y in green (as compressed ones are stored, and the default bump texture), or, with
// an alpha of 1, x, y and z in red, green and blue.
vec3 SurfaceNormal() {
#ifdef STD_BUMPED
  vec4 bump = texture2D(_BumpMap, xlv_BumpUV);
  vec2 xy = (bump.a > 0.999 ? bump.rg : bump.ag) * 2.0 - 1.0;
  float z = sqrt(max(0.0, 1.0 - dot(xy, xy)));
  return normalize(xlv_Tangent * xy.x + xlv_Binormal * xy.y + normalize(xlv_Normal) * z);
#else
  return normalize(xlv_Normal);
#endif
}
#ifdef STD_SPECULAR
// Blinn-Phong: the half vector between the light and the eye, raised to the shininess x 128.
float Highlight(vec3 n, vec3 toLight) {
  vec3 h = normalize(toLight + normalize(_WorldSpaceCameraPos.xyz - xlv_World));
  return pow(max(0.0, dot(n, h)), max(_Shininess, 0.01) * 128.0);
}
#endif
"""

# The vertex side of the surface: UVs, the world normal and, when bumped, the tangent frame.
SURFACE_VARYINGS = """varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
"""

SURFACE_VERTEX_UNIFORMS = """uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
"""

SURFACE_VERTEX = """  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
"""

ALPHA_TEST = """#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
"""

SH_UNIFORMS = """uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
"""

SH = """  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
"""

FORWARD_BASE = SURFACE_VARYINGS + """varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
""" + SURFACE_VERTEX_UNIFORMS + """#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
""" + SH_UNIFORMS + """#ifdef VERTEXLIGHT_ON
uniform vec4 nerin_4LightPosX0;
uniform vec4 nerin_4LightPosY0;
uniform vec4 nerin_4LightPosZ0;
uniform vec4 nerin_4LightAtten0;
uniform vec4 nerin_LightColor0;
uniform vec4 nerin_LightColor1;
uniform vec4 nerin_LightColor2;
uniform vec4 nerin_LightColor3;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
""" + SURFACE_VERTEX + SH + """  vec3 p = (_Object2World * gl_Vertex).xyz;
  xlv_World = p;
#ifdef LIGHTMAP_ON
  xlv_LightmapUV = gl_MultiTexCoord1.xy * nerin_LightmapST.xy + nerin_LightmapST.zw;
  xlv_Light = vec3(0.0);
#else
  xlv_Light = sh;
#endif
#ifdef VERTEXLIGHT_ON
  vec4 dx = nerin_4LightPosX0 - p.x;
  vec4 dy = nerin_4LightPosY0 - p.y;
  vec4 dz = nerin_4LightPosZ0 - p.z;
  vec4 d2 = dx * dx + dy * dy + dz * dz;
  vec4 ndotl = max(vec4(0.0), (dx * n.x + dy * n.y + dz * n.z) * inversesqrt(max(d2, vec4(1e-6))));
  vec4 atten = ndotl / (1.0 + d2 * nerin_4LightAtten0);
  xlv_Light += nerin_LightColor0.rgb * atten.x + nerin_LightColor1.rgb * atten.y + nerin_LightColor2.rgb * atten.z + nerin_LightColor3.rgb * atten.w;
#endif
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
""" + SURFACE_UNIFORMS + """#ifdef LIGHTMAP_ON
uniform sampler2D nerin_Lightmap;
#endif
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
#ifdef SHADOWS_SCREEN
uniform sampler2D _ShadowMapTexture;
#endif
void main() {
  vec4 tex = texture2D(_MainTex, xlv_UV);
  vec4 albedo = tex * _Color;
""" + ALPHA_TEST + """  float atten = 1.0;
#ifdef SHADOWS_SCREEN
  atten = texture2D(_ShadowMapTexture, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5).r;
#endif
  vec3 n = SurfaceNormal();
  float lambert = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
  vec3 light = _LightColor0.rgb * (lambert * atten * 2.0) + xlv_Light;
#ifdef LIGHTMAP_ON
  light += 2.0 * texture2D(nerin_Lightmap, xlv_LightmapUV).rgb;
#endif
  vec4 color = vec4(albedo.rgb * light, albedo.a);
#ifdef STD_SPECULAR
  float spec = Highlight(n, _WorldSpaceLightPos0.xyz) * tex.a * atten;
  color.rgb += _LightColor0.rgb * _SpecColor.rgb * (spec * 2.0);
  color.a += _SpecColor.a * spec;
#endif
  gl_FragColor = color;
}
#endif
"""

FORWARD_ADD = SURFACE_VARYINGS + """varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
""" + SURFACE_VERTEX_UNIFORMS + """void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
""" + SURFACE_VERTEX + """  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
""" + SURFACE_UNIFORMS + """#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
#if defined(SHADOWS_DEPTH) && defined(SHADOWS_NATIVE)
uniform sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOWS_CUBE)
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
#else
uniform sampler2D _ShadowMapTexture;
#endif
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform vec4 nerin_ShadowFadeCenterAndType;
uniform mat4 _WorldToCamera;
#elif defined(SHADOWS_SCREEN)
uniform sampler2D _ShadowMapTexture;
#endif
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
#if defined(POINT_COOKIE)
uniform samplerCube _LightTexture0;
#elif !defined(DIRECTIONAL)
uniform sampler2D _LightTexture0;
#endif
#if defined(SPOT) || defined(POINT_COOKIE)
uniform sampler2D _LightTextureB0;
#endif
void main() {
  vec4 tex = texture2D(_MainTex, xlv_UV);
  vec4 albedo = tex * _Color;
""" + ALPHA_TEST + """  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
  vec4 lc = _LightMatrix0 * vec4(xlv_World, 1.0);
  float atten = 1.0;
#if defined(POINT)
  atten = texture2D(_LightTexture0, vec2(dot(lc.xyz, lc.xyz), 0.5)).a;
#elif defined(POINT_COOKIE)
  atten = texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz), 0.5)).a * textureCube(_LightTexture0, lc.xyz).a;
#elif defined(SPOT)
  atten = (lc.z > 0.0 ? 1.0 : 0.0) * texture2D(_LightTexture0, lc.xy / lc.w + 0.5).a * texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz), 0.5)).a;
#elif defined(DIRECTIONAL_COOKIE)
  atten = texture2D(_LightTexture0, lc.xy).a;
#endif
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
  float lit;
#if defined(SHADOWS_CUBE)
  vec3 fromLight = xlv_World - _LightPositionRange.xyz;
  lit = length(fromLight) * _LightPositionRange.w * 0.97 <= dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)) ? 1.0 : 0.0;
#else
  vec4 shadowCoord = _World2Shadow * vec4(xlv_World, 1.0);
  vec3 sc = shadowCoord.xyz / shadowCoord.w;
#if defined(SHADOWS_NATIVE)
  lit = shadow2D(_ShadowMapTexture, sc).r;
#else
  lit = sc.z <= texture2D(_ShadowMapTexture, sc.xy).r ? 1.0 : 0.0;
#endif
#endif
  float eye = -(_WorldToCamera * vec4(xlv_World, 1.0)).z;
  atten *= clamp(mix(_LightShadowData.x, 1.0, lit) + clamp(mix(eye, distance(xlv_World, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
#elif defined(SHADOWS_SCREEN)
  atten *= texture2D(_ShadowMapTexture, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5).r;
#endif
  vec3 n = SurfaceNormal();
  vec3 l = normalize(toLight);
  float lambert = max(0.0, dot(n, l));
  vec4 color = vec4(albedo.rgb * _LightColor0.rgb * (lambert * atten * 2.0), albedo.a);
#ifdef STD_SPECULAR
  float spec = Highlight(n, l) * tex.a * atten;
  color.rgb += _LightColor0.rgb * _SpecColor.rgb * (spec * 2.0);
  color.a += _SpecColor.a * spec;
#endif
  gl_FragColor = color;
}
#endif
"""

DEFERRED_BASE = SURFACE_VARYINGS + """#ifdef STD_SPECULAR
varying vec3 xlv_World;
#endif
#ifdef VERTEX
""" + SURFACE_VERTEX_UNIFORMS + """void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
""" + SURFACE_VERTEX + """#ifdef STD_SPECULAR
  xlv_World = (_Object2World * gl_Vertex).xyz;
#endif
}
#endif
#ifdef FRAGMENT
""" + SURFACE_UNIFORMS + """void main() {
#ifdef STD_CUTOUT
  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;
#endif
""" + ALPHA_TEST + """#ifdef STD_SPECULAR
  gl_FragColor = vec4(SurfaceNormal() * 0.5 + 0.5, _Shininess);
#else
  gl_FragColor = vec4(SurfaceNormal() * 0.5 + 0.5, 0.0);
#endif
}
#endif
"""

DEFERRED_FINAL = """varying vec2 xlv_UV;
varying vec4 xlv_Screen;
varying vec3 xlv_Light;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef VERTEX
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
uniform vec4 nerin_LightmapFade;
#endif
""" + SH_UNIFORMS + """void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  xlv_Screen = clip;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
""" + SH + """#ifdef LIGHTMAP_ON
  xlv_LightmapUV = gl_MultiTexCoord1.xy * nerin_LightmapST.xy + nerin_LightmapST.zw;
  float fade = clamp(-(gl_ModelViewMatrix * gl_Vertex).z * nerin_LightmapFade.z + nerin_LightmapFade.w, 0.0, 1.0);
  xlv_Light = vec3(fade, 0.0, 0.0);
#else
  xlv_Light = sh;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
#ifdef STD_CUTOUT
uniform float _Cutoff;
#endif
#ifdef STD_SPECULAR
uniform vec4 _SpecColor;
#endif
#ifdef LIGHTMAP_ON
uniform sampler2D nerin_Lightmap;
uniform sampler2D nerin_LightmapInd;
#endif
uniform sampler2D _LightBuffer;
void main() {
  vec4 tex = texture2D(_MainTex, xlv_UV);
  vec4 albedo = tex * _Color;
""" + ALPHA_TEST + """  vec4 buffered = texture2D(_LightBuffer, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5);
#ifdef HDR_LIGHT_PREPASS_ON
  vec4 light = buffered;
#else
  vec4 light = -log2(max(buffered, vec4(1.0 / 65536.0)));
#endif
#ifdef LIGHTMAP_ON
  vec3 far = texture2D(nerin_Lightmap, xlv_LightmapUV).rgb;
  vec3 near = texture2D(nerin_LightmapInd, xlv_LightmapUV).rgb;
  vec4 color = vec4(albedo.rgb * (light.rgb + 2.0 * mix(near, far, xlv_Light.x)), albedo.a);
#else
  vec4 color = vec4(albedo.rgb * (light.rgb + xlv_Light), albedo.a);
#endif
#ifdef STD_SPECULAR
  color.rgb += _SpecColor.rgb * (light.a * tex.a);
#endif
  gl_FragColor = color;
}
#endif
"""


def sub_program(defines, keywords, body):
    text = '    SubProgram "opengl " {\n'
    if keywords:
        text += "      Keywords { %s }\n" % " ".join('"%s"' % k for k in keywords)
    text += '      "!!GLSL\n'
    for name in defines + keywords:
        text += "#define %s 1\n" % name
    return text + body + '"\n    }\n'


def program(traits, variants, body):
    defines = [define for trait, define in TRAIT_DEFINES if trait in traits]
    return '\t\tProgram "vp" {\n' + "".join(sub_program(defines, k, body) for k in variants) + "\t\t}\n"


def pass_block(lines, traits, variants, body):
    return "\tPass {\n" + "".join("\t\t%s\n" % line for line in lines) + program(traits, variants, body) + "\t}\n"


def diffuse_block(diffuse, start, end):
    """The text of Diffuse.shader from the line that starts with `start` up to the line before the one
    that starts with `end`."""
    lines = diffuse.split("\n")
    first = next(i for i, line in enumerate(lines) if line.strip().startswith(start))
    last = next(i for i in range(first + 1, len(lines)) if lines[i].strip().startswith(end))
    return "\n".join(lines[first:last]) + "\n"


def cutout_shadow_passes(passes):
    """Diffuse's shadow caster and collector, each program sampling the texture's alpha and dropping the
    pixels below "_Cutoff"."""
    test = "  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;"
    out = []
    fragment = False
    for line in passes.split("\n"):
        if line == "#ifdef VERTEX":
            fragment = False
            out += [line, "uniform vec4 _MainTex_ST;", "varying vec2 xlv_UV;"]
        elif line == "#ifdef FRAGMENT":
            fragment = True
            out += [line, "uniform sampler2D _MainTex;", "uniform vec4 _Color;", "uniform float _Cutoff;", "varying vec2 xlv_UV;"]
        elif line.startswith("void main() {") and fragment:
            body = line[len("void main() {"):].strip()
            out += ["void main() {", test]
            if body:
                out += ["  " + body[:-1].strip(), "}"]
        elif line.startswith("  gl_Position = "):
            out += [line, "  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;"]
        else:
            out.append(line)
    return "\n".join(out)


def properties(traits):
    lines = ['\t_Color ("Main Color", Color) = (1,1,1,1)']
    if "specular" in traits:
        lines += ['\t_SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)',
                  '\t_Shininess ("Shininess", Range (0.01, 1)) = 0.078125']
    alpha = "Trans (A)" if traits & {"transparent", "cutout"} else ("Gloss (A)" if "specular" in traits else "")
    if "specular" in traits and alpha == "Trans (A)":
        alpha = "TransGloss (A)"
    lines.append('\t_MainTex ("Base (RGB)%s", 2D) = "white" {}' % ((" " + alpha) if alpha else ""))
    if "bumped" in traits:
        lines.append('\t_BumpMap ("Normalmap", 2D) = "bump" {}')
    if "cutout" in traits:
        lines.append('\t_Cutoff ("Alpha cutoff", Range (0,1)) = 0.5')
    return "Properties {\n" + "\n".join(lines) + "\n}\n"


def tags(traits):
    if "transparent" in traits:
        return '\tTags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "true" "RenderType" = "Transparent" }\n'
    if "cutout" in traits:
        return '\tTags { "QUEUE" = "AlphaTest" "IGNOREPROJECTOR" = "true" "RenderType" = "TransparentCutout" }\n'
    return '\tTags { "RenderType" = "Opaque" }\n'


def describe(name, traits):
    parts = []
    if "specular" in traits:
        parts.append("with Blinn-Phong highlights of _SpecColor (exponent _Shininess x 128, the texture's alpha the gloss), "
                     "doubled as the lights are")
    if "bumped" in traits:
        parts.append("with the normal of _BumpMap in the tangent frame of the mesh's tangents")
    if "transparent" in traits:
        parts.append("blended by alpha; transparent objects receive no shadows")
    if "cutout" in traits:
        parts.append("without the pixels whose alpha (texture x colour) is below _Cutoff, in the shadows too")
    sentence = "The standard \"%s\": \"Diffuse\"'s lighting, %s." % (name, ", ".join(parts))
    lines = textwrap.wrap(sentence, 104) + ["Written by Tools/standard_shaders.py: change the script, not this file."]
    return "".join("// %s\n" % line for line in lines)


def shader_text(name, traits, diffuse):
    transparent = "transparent" in traits
    sections = ["The forward base pass", "The forward pass of each further light"]
    if not transparent:
        sections += ["The deferred base pass", "The deferred final pass", "The shadow caster", "The shadow collector"]
    sections.append("The vertex-lit path")
    text = "// Sections:\n" + "".join("//   %s\n" % s for s in sections)
    text += 'Shader "%s" {\n' % name + properties(traits) + describe(name, traits)
    lod = 400 if {"specular", "bumped"} <= traits else 300
    text += "SubShader {\n" + tags(traits) + "\tLOD %d\n" % lod
    text += "\t// ---- The forward base pass\n"
    base_state = ['Name "FORWARD"', 'Tags { "LIGHTMODE" = "ForwardBase" }']
    add_state = ['Name "FORWARD"', 'Tags { "LIGHTMODE" = "ForwardAdd" }']
    if transparent:
        base_state += ["ZWrite Off", "Blend SrcAlpha OneMinusSrcAlpha"]
        add_state += ["ZWrite Off Blend SrcAlpha One Fog { Color (0,0,0,0) }"]
    else:
        add_state += ["ZWrite Off Blend One One Fog { Color (0,0,0,0) }"]
    text += pass_block(base_state, traits, TRANSPARENT_BASE_KEYWORDS if transparent else BASE_KEYWORDS, FORWARD_BASE)
    text += "\t// ---- The forward pass of each further light\n"
    text += pass_block(add_state, traits, TRANSPARENT_ADD_KEYWORDS if transparent else ADD_KEYWORDS, FORWARD_ADD)
    if not transparent:
        text += "\t// ---- The deferred base pass\n"
        text += pass_block(['Name "PREPASS"', 'Tags { "LIGHTMODE" = "PrePassBase" }', "Fog { Mode Off }"], traits, [[]], DEFERRED_BASE)
        text += "\t// ---- The deferred final pass\n"
        text += pass_block(['Name "PREPASS"', 'Tags { "LIGHTMODE" = "PrePassFinal" }', "ZWrite Off"], traits, FINAL_KEYWORDS, DEFERRED_FINAL)
        shadows = diffuse_block(diffuse, "// ---- The shadow caster", "// ---- The vertex-lit path")
        shadows = shadows[:shadows.rstrip("\n").rfind("\n}")] + "\n"
        text += cutout_shadow_passes(shadows) if "cutout" in traits else shadows
    text += "}\n"
    text += "// ---- The vertex-lit path\n"
    text += "// Per-vertex lighting for the vertex-lit path"
    text += "; lightmapped objects take twice their lightmap's colour.\n" if not transparent else ".\n"
    text += "SubShader {\n" + tags(traits) + "\tLOD %d\n" % lod
    text += '\tPass {\n\t\tTags { "LIGHTMODE" = "Vertex" }\n'
    if transparent:
        text += "\t\tZWrite Off\n\t\tBlend SrcAlpha OneMinusSrcAlpha\n"
    if "cutout" in traits:
        text += "\t\tAlphaTest Greater [_Cutoff]\n"
    text += "\t\tMaterial {\n\t\t\tDiffuse [_Color]\n\t\t\tAmbient [_Color]\n"
    if "specular" in traits:
        text += "\t\t\tShininess [_Shininess]\n\t\t\tSpecular [_SpecColor]\n"
    text += "\t\t}\n\t\tLighting On\n"
    if "specular" in traits:
        text += "\t\tSeparateSpecular On\n"
    text += "\t\tSetTexture [_MainTex] {\n\t\t\tconstantColor [_Color]\n\t\t\tCombine texture * primary DOUBLE, texture * constant\n\t\t}\n\t}\n"
    if not transparent:
        lightmapped = diffuse_block(diffuse, 'Tags { "LIGHTMODE" = "VertexLM" }', "Fallback")
        lightmapped = "\tPass {\n" + lightmapped[:lightmapped.rstrip("\n").rfind("\n}")] + "\n"
        if "cutout" in traits:
            lightmapped = lightmapped.replace("  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;\n",
                                              "  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;\n  if (albedo.a < _Cutoff) discard;\n")
            lightmapped = lightmapped.replace("uniform vec4 _Color;\nvoid main", "uniform vec4 _Color;\nuniform float _Cutoff;\nvoid main")
        text += lightmapped
    text += "}\n"
    text += 'Fallback "VertexLit"\n}\n'
    return text


def main(argv):
    check = len(argv) == 3 and argv[1] == "--check"
    if len(argv) != (3 if check else 2):
        sys.stderr.write(__doc__)
        return 2
    folder = argv[-1]
    with open(os.path.join(folder, "Diffuse.shader"), encoding="utf-8") as f:
        diffuse = f.read()
    stale = []
    for name, file_name, traits in FAMILY:
        text = shader_text(name, traits, diffuse)
        path = os.path.join(folder, file_name)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    for path in stale:
        print("%s is not what Tools/standard_shaders.py writes: run it on its folder" % path)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
