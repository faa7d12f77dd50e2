#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"

namespace
{
// One GLSL sub-program of a program block, for the given keywords (space separated, quoted).
std::string ShadowShadersSubProgram(const std::string& keywords, const std::string& glsl)
{
    std::string text = "    SubProgram \"opengl \" {\n";
    if (!keywords.empty())
        text += "      Keywords { " + keywords + " }\n";
    text += "      \"!!GLSL\n" + glsl + "\"\n    }\n";
    return text;
}

const char* const kShadowBlurVertex = "#ifdef VERTEX\n"
                                      "varying vec2 uv;\n"
                                      "void main() {\n"
                                      "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                      "  uv = gl_MultiTexCoord0.xy;\n"
                                      "}\n"
                                      "#endif\n";

std::string ShadowBlurFragment(bool rotated)
{
    std::string text = "#ifdef FRAGMENT\n"
                       "uniform sampler2D _MainTex;\n"
                       "uniform vec4 nerin_ShadowBlurParams;\n"
                       "uniform vec4 _BlurOffsets0;\nuniform vec4 _BlurOffsets1;\nuniform vec4 _BlurOffsets2;\nuniform vec4 _BlurOffsets3;\n"
                       "uniform vec4 _BlurOffsets4;\nuniform vec4 _BlurOffsets5;\nuniform vec4 _BlurOffsets6;\nuniform vec4 _BlurOffsets7;\n"
                       "varying vec2 uv;\n"
                       "float ShadowDepth(vec4 c) { return c.g + c.b / 255.0; }\n"
                       "vec2 Turn(vec2 o, float k) {\n"
                       "  if (k < 0.5) return o;\n"
                       "  if (k < 1.5) return vec2(-o.y, o.x);\n"
                       "  if (k < 2.5) return -o;\n"
                       "  return vec2(o.y, -o.x);\n"
                       "}\n"
                       "void main() {\n"
                       "  vec4 center = texture2D(_MainTex, uv);\n"
                       "  float depth = ShadowDepth(center);\n"
                       "  float shrink = 1.0 / (1.0 + 0.2 * depth * nerin_ShadowBlurParams.y / nerin_ShadowBlurParams.x);\n";
    text += rotated ? "  float k = mod(floor(gl_FragCoord.x) + 2.0 * floor(gl_FragCoord.y), 4.0);\n" : "  float k = 0.0;\n";
    text += "  float sum = center.r;\n"
            "  float count = 1.0;\n";
    for (int i = 0; i < 8; ++i)
    {
        const std::string n = std::to_string(i);
        text += "  { vec4 s = texture2D(_MainTex, uv + Turn(_BlurOffsets" + n + ".xy, k) * shrink);\n"
                "    float w = abs(ShadowDepth(s) - depth) <= nerin_ShadowBlurParams.x ? 1.0 : 0.0;\n"
                "    sum += s.r * w; count += w; }\n";
    }
    text += "  gl_FragColor = vec4(sum / count, center.g, center.b, center.a);\n"
            "}\n"
            "#endif\n";
    return text;
}

const char* const kCasterDepth = "#ifdef VERTEX\n"
                                 "uniform vec4 nerin_LightShadowBias;\n"
                                 "void main() {\n"
                                 "  vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                 "  p.z += nerin_LightShadowBias.x * nerin_LightShadowBias.y * p.w;\n"
                                 "  gl_Position = p;\n"
                                 "}\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "void main() { gl_FragColor = vec4(0.0); }\n"
                                 "#endif\n";

const char* const kCasterCube = "#ifdef VERTEX\n"
                                "uniform mat4 _Object2World;\n"
                                "uniform vec4 _LightPositionRange;\n"
                                "varying vec3 toLight;\n"
                                "void main() {\n"
                                "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                "  toLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;\n"
                                "}\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "uniform vec4 _LightPositionRange;\n"
                                "varying vec3 toLight;\n"
                                "void main() {\n"
                                "  float d = min(length(toLight) * _LightPositionRange.w, 0.999);\n"
                                "  vec4 enc = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);\n"
                                "  enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);\n"
                                "  gl_FragColor = enc;\n"
                                "}\n"
                                "#endif\n";

std::string ShadowCollectorProgram(bool native, bool spheres)
{
    // The cascades' maps are orthographic: a map coordinate is affine in the world position, so the
    // vertices give each cascade's coordinate and the pixels interpolate it as exactly as the position.
    std::string text = "#ifdef VERTEX\n"
                       "uniform mat4 _Object2World;\n"
                       "uniform mat4 _World2Shadow;\nuniform mat4 _World2Shadow1;\nuniform mat4 _World2Shadow2;\nuniform mat4 _World2Shadow3;\n"
                       "varying vec3 worldPos;\n"
                       "varying float viewDepth;\n"
                       "varying vec3 shadowCoord0;\nvarying vec3 shadowCoord1;\nvarying vec3 shadowCoord2;\nvarying vec3 shadowCoord3;\n"
                       "void main() {\n"
                       "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                       "  vec4 world = _Object2World * gl_Vertex;\n"
                       "  worldPos = world.xyz;\n"
                       "  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;\n"
                       "  shadowCoord0 = (_World2Shadow * world).xyz;\n"
                       "  shadowCoord1 = (_World2Shadow1 * world).xyz;\n"
                       "  shadowCoord2 = (_World2Shadow2 * world).xyz;\n"
                       "  shadowCoord3 = (_World2Shadow3 * world).xyz;\n"
                       "}\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n";
    text += spheres ? "uniform vec4 nerin_ShadowSplitSpheres0;\nuniform vec4 nerin_ShadowSplitSpheres1;\n"
                      "uniform vec4 nerin_ShadowSplitSpheres2;\nuniform vec4 nerin_ShadowSplitSpheres3;\n"
                      "uniform vec4 nerin_ShadowSplitSqRadii;\n"
                    : "uniform vec4 _LightSplitsNear;\nuniform vec4 _LightSplitsFar;\n";
    text += "uniform vec4 _LightShadowData;\n"
            "uniform vec4 nerin_ShadowFadeCenterAndType;\n"
            "uniform vec4 _ProjectionParams;\n";
    text += native ? "uniform sampler2DShadow _ShadowMapTexture;\n" : "uniform sampler2D _ShadowMapTexture;\n";
    text += "varying vec3 worldPos;\n"
            "varying float viewDepth;\n"
            "varying vec3 shadowCoord0;\nvarying vec3 shadowCoord1;\nvarying vec3 shadowCoord2;\nvarying vec3 shadowCoord3;\n"
            "void main() {\n";
    if (spheres)
        text += "  vec3 d0 = worldPos - nerin_ShadowSplitSpheres0.xyz;\n"
                "  vec3 d1 = worldPos - nerin_ShadowSplitSpheres1.xyz;\n"
                "  vec3 d2 = worldPos - nerin_ShadowSplitSpheres2.xyz;\n"
                "  vec3 d3 = worldPos - nerin_ShadowSplitSpheres3.xyz;\n"
                "  vec4 w = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerin_ShadowSplitSqRadii));\n"
                "  w.yzw = clamp(w.yzw - w.xyz, 0.0, 1.0);\n";
    else
        text += "  vec4 z = vec4(viewDepth);\n"
                "  vec4 w = vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));\n";
    text += "  vec3 coord = shadowCoord0 * w.x + shadowCoord1 * w.y + shadowCoord2 * w.z + shadowCoord3 * w.w;\n";
    text += native ? "  float lit = shadow2D(_ShadowMapTexture, coord).r;\n"
                   : "  float lit = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;\n";
    text += "  float shadow = mix(_LightShadowData.x, 1.0, lit);\n"
            "  float fadeDistance = mix(viewDepth, distance(worldPos, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w);\n"
            "  shadow = clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);\n"
            "  float depth = clamp(viewDepth * _ProjectionParams.w, 0.0, 0.9999);\n"
            "  gl_FragColor = vec4(shadow, floor(depth * 255.0) / 255.0, fract(depth * 255.0), 1.0);\n"
            "}\n"
            "#endif\n";
    return text;
}
} // namespace

std::string GetShadowScreenBlurShaderText(bool rotated)
{
    std::string text = std::string("Shader \"") + (rotated ? "Hidden/Shadow-ScreenBlurRotated" : "Hidden/Shadow-ScreenBlur") + "\" {\n";
    text += "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
            "  SubShader {\n"
            "    Pass {\n"
            "      ZTest Always Cull Off ZWrite Off\n"
            "      Fog { Mode Off }\n"
            "      Program \"vp\" {\n";
    text += ShadowShadersSubProgram("", kShadowBlurVertex + ShadowBlurFragment(rotated));
    text += "      }\n"
            "    }\n"
            "  }\n"
            "  Fallback Off\n"
            "}\n";
    return text;
}

std::string GetShadowPassesText()
{
    std::string text = "    Pass {\n"
                       "      Name \"ShadowCaster\"\n"
                       "      Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" }\n"
                       "      Fog { Mode Off }\n"
                       "      ZWrite On ZTest LEqual Cull Off\n"
                       "      Program \"vp\" {\n";
    text += ShadowShadersSubProgram("\"SHADOWS_DEPTH\"", kCasterDepth);
    text += ShadowShadersSubProgram("\"SHADOWS_CUBE\"", kCasterCube);
    text += "      }\n"
            "    }\n"
            "    Pass {\n"
            "      Name \"ShadowCollector\"\n"
            "      Tags { \"LIGHTMODE\" = \"SHADOWCOLLECTOR\" }\n"
            "      Fog { Mode Off }\n"
            "      ZWrite On ZTest LEqual\n"
            "      Program \"vp\" {\n";
    text += ShadowShadersSubProgram("\"SHADOWS_DEPTH\"", ShadowCollectorProgram(false, false));
    text += ShadowShadersSubProgram("\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", ShadowCollectorProgram(true, false));
    text += ShadowShadersSubProgram("\"SHADOWS_DEPTH\" \"SHADOWS_SPLIT_SPHERES\"", ShadowCollectorProgram(false, true));
    text += ShadowShadersSubProgram("\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" \"SHADOWS_SPLIT_SPHERES\"", ShadowCollectorProgram(true, true));
    text += "      }\n"
            "    }\n";
    return text;
}
