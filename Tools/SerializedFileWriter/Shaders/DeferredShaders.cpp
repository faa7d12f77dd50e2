#include "Tools/SerializedFileWriter/Shaders/DeferredShaders.h"

namespace
{
std::string DeferredShadersSubProgram(const std::string& keywords, const std::string& glsl)
{
    std::string text = "      SubProgram \"opengl \" {\n";
    if (!keywords.empty())
        text += "        Keywords { " + keywords + " }\n";
    text += "        \"!!GLSL\n" + glsl + "\"\n      }\n";
    return text;
}

// The camera-space ray of a light's shape or screen quad, and the world position along it.
const char* const kLightingVertex = "#ifdef VERTEX\n"
                                    "varying vec3 xlv_Ray;\n"
                                    "varying float xlv_Shape;\n"
                                    "void main() {\n"
                                    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                    "  float quad = dot(gl_Normal, gl_Normal) > 0.0 ? 1.0 : 0.0;\n"
                                    "  xlv_Ray = quad > 0.5 ? gl_Normal : (gl_ModelViewMatrix * gl_Vertex).xyz;\n"
                                    "  xlv_Shape = 1.0 - quad;\n"
                                    "}\n"
                                    "#endif\n";

// What a shadow fades out with: the view depth, or the distance from the shadow range's centre when the
// range is a sphere (the stable fit).
const char* const kShadowFadeDistance = "mix(eye, distance(world.xyz, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w)";

// The shadow a light's pass reads: none, the screen-space texture of a directional light, a spot light's
// depth map (compared by hand or by the sampler), or a point light's cube map of encoded distances.
enum class LightShadow
{
    None,
    Screen,
    Depth,
    DepthNative,
    Cube,
};

std::string ShadowSamplerDeclaration(LightShadow shadow)
{
    switch (shadow)
    {
    case LightShadow::DepthNative: return "uniform sampler2DShadow _ShadowMapTexture;\n";
    case LightShadow::Cube: return "uniform samplerCube _ShadowMapTexture;\n";
    default: return "uniform sampler2D _ShadowMapTexture;\n";
    }
}

// The lit fraction of one shadow-map tap, `c` the shadow-space position after the division by w or the
// light-to-pixel vector of a point light.
std::string ShadowTap(LightShadow shadow, const std::string& c)
{
    switch (shadow)
    {
    case LightShadow::Depth: return "(" + c + ".z <= texture2D(_ShadowMapTexture, " + c + ".xy).r ? 1.0 : 0.0)";
    case LightShadow::DepthNative: return "shadow2D(_ShadowMapTexture, " + c + ").r";
    default:
        return "(length(" + c + ") * _LightPositionRange.w * 0.97 <= dot(textureCube(_ShadowMapTexture, " + c +
               "), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)) ? 1.0 : 0.0)";
    }
}

// A spot or point light's shadow attenuation: one tap, or four around it for soft shadows (the
// "_ShadowOffsets" half-texel steps of the spot map; a small cone around the point light's ray), mixed
// towards 1 by the strength and faded out with the distance as the screen-space shadows are.
std::string MapShadow(LightShadow shadow, bool soft)
{
    std::string text;
    if (shadow == LightShadow::Cube)
    {
        text += "  vec3 sc = world - _LightPositionRange.xyz;\n";
        if (soft)
            text += "  float s = 0.0078125 * length(sc);\n"
                    "  float lit = 0.25 * (" + ShadowTap(shadow, "(sc + vec3(s, s, s))") + " + " + ShadowTap(shadow, "(sc + vec3(-s, -s, s))") +
                    " + " + ShadowTap(shadow, "(sc + vec3(-s, s, -s))") + " + " + ShadowTap(shadow, "(sc + vec3(s, -s, -s))") + ");\n";
        else
            text += "  float lit = " + ShadowTap(shadow, "sc") + ";\n";
    }
    else
    {
        text += "  vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);\n"
                "  vec3 sc = shadowCoord.xyz / shadowCoord.w;\n";
        if (soft)
            text += "  float lit = 0.25 * (" + ShadowTap(shadow, "(sc + _ShadowOffsets0.xyz)") + " + " + ShadowTap(shadow, "(sc + _ShadowOffsets1.xyz)") +
                    " + " + ShadowTap(shadow, "(sc + _ShadowOffsets2.xyz)") + " + " + ShadowTap(shadow, "(sc + _ShadowOffsets3.xyz)") + ");\n";
        else
            text += "  float lit = " + ShadowTap(shadow, "sc") + ";\n";
    }
    text += "  float shadow = mix(_LightShadowData.x, 1.0, lit);\n"
            "  atten *= clamp(shadow + clamp(" + std::string(kShadowFadeDistance) + " * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);\n";
    return text;
}

std::string LightingFragment(const std::string& lightType, LightShadow shadow, bool soft, bool hdr)
{
    std::string text = "#ifdef FRAGMENT\n"
                       "uniform sampler2D _CameraDepthTexture;\n"
                       "uniform sampler2D _CameraNormalsTexture;\n"
                       "uniform sampler2D _LightTextureB0;\n" +
                       ShadowSamplerDeclaration(shadow) +
                       "uniform vec4 _ZBufferParams;\n"
                       "uniform vec4 _ScreenParams;\n"
                       "uniform mat4 _CameraToWorld;\n"
                       "uniform mat4 _LightMatrix0;\n"
                       "uniform vec4 _LightPos;\n"
                       "uniform vec4 _LightDir;\n"
                       "uniform vec4 _LightColor;\n";
    if (shadow == LightShadow::Depth || shadow == LightShadow::DepthNative)
        text += "uniform mat4 _World2Shadow;\n"
                "uniform vec4 _ShadowOffsets0;\n"
                "uniform vec4 _ShadowOffsets1;\n"
                "uniform vec4 _ShadowOffsets2;\n"
                "uniform vec4 _ShadowOffsets3;\n";
    if (shadow == LightShadow::Cube)
        text += "uniform vec4 _LightPositionRange;\n";
    if (shadow != LightShadow::None)
        text += "uniform vec4 _LightShadowData;\nuniform vec4 nerin_ShadowFadeCenterAndType;\n";
    text += lightType == "POINT_COOKIE" ? "uniform samplerCube _LightTexture0;\n" : "uniform sampler2D _LightTexture0;\n";
    text += "varying vec3 xlv_Ray;\n"
            "varying float xlv_Shape;\n"
            "void main() {\n"
            // A convex shape covers each pixel twice, once with each facing: keep one.
            "  if (xlv_Shape > 0.5 && !gl_FrontFacing) discard;\n"
            "  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
            "  float depth = texture2D(_CameraDepthTexture, uv).r;\n"
            "  float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);\n"
            "  vec3 ray = vec3(xlv_Ray.xy, -abs(xlv_Ray.z));\n"
            "  vec3 view = ray * (eye / -ray.z);\n"
            "  vec3 world = (_CameraToWorld * vec4(view.x, view.y, -view.z, 1.0)).xyz;\n"
            "  vec4 normal = texture2D(_CameraNormalsTexture, uv);\n"
            "  vec3 n = normalize(normal.rgb * 2.0 - 1.0);\n";
    if (lightType == "DIRECTIONAL" || lightType == "DIRECTIONAL_COOKIE")
    {
        text += "  vec3 l = -_LightDir.xyz;\n"
                "  float atten = 1.0;\n";
        if (lightType == "DIRECTIONAL_COOKIE")
            text += "  atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;\n";
    }
    else
    {
        text += "  vec3 toLight = _LightPos.xyz - world;\n"
                "  vec3 l = normalize(toLight);\n"
                "  float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).a;\n";
        if (lightType == "SPOT")
            text += "  vec4 spot = _LightMatrix0 * vec4(world, 1.0);\n"
                    "  atten *= spot.w < 0.0 ? texture2D(_LightTexture0, spot.xy / spot.w).a : 0.0;\n";
        if (lightType == "POINT_COOKIE")
            text += "  atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).a;\n";
    }
    // The screen-space shadows are collected unfaded: they fade out here, as the maps' shadows do.
    if (shadow == LightShadow::Screen)
        text += "  atten *= clamp(texture2D(_ShadowMapTexture, uv).r + clamp(" + std::string(kShadowFadeDistance) +
                " * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);\n";
    else if (shadow != LightShadow::None)
        text += MapShadow(shadow, soft);
    text += "  vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * atten;\n";
    // The highlight goes to alpha, white of the light's brightness: Blinn-Phong of the half vector towards
    // the camera, raised to the shininess the base pass stored (x 128).
    text += "  vec3 h = normalize(l + normalize((_CameraToWorld * vec4(0.0, 0.0, 0.0, 1.0)).xyz - world));\n"
            "  float spec = pow(max(0.0, dot(n, h)), max(normal.a, 0.01) * 128.0) * atten * dot(_LightColor.rgb, vec3(0.2126, 0.7152, 0.0722));\n";
    text += hdr ? "  gl_FragColor = vec4(light, spec);\n" : "  gl_FragColor = vec4(exp2(-light), exp2(-spec));\n";
    text += "}\n"
            "#endif\n";
    return text;
}

std::string LightingPass(bool hdr)
{
    std::string text = "    Pass {\n"
                       "      ZTest Always Cull Off ZWrite Off\n"
                       "      Fog { Mode Off }\n";
    text += hdr ? "      Blend One One\n" : "      Blend DstColor Zero\n";
    text += "      Program \"vp\" {\n";
    auto add = [&](const std::string& type, const std::string& keywords, LightShadow shadow, bool soft) {
        text += DeferredShadersSubProgram("\"" + type + "\"" + keywords, kLightingVertex + LightingFragment(type, shadow, soft, hdr));
    };
    const char* const types[] = {"POINT", "SPOT", "DIRECTIONAL", "POINT_COOKIE", "DIRECTIONAL_COOKIE"};
    for (const std::string type : types)
    {
        add(type, "", LightShadow::None, false);
        if (type.rfind("DIRECTIONAL", 0) == 0)
            add(type, " \"SHADOWS_SCREEN\"", LightShadow::Screen, false);
        else if (type == "SPOT")
            for (bool soft : {false, true})
            {
                const std::string softKeyword = soft ? " \"SHADOWS_SOFT\"" : "";
                add(type, " \"SHADOWS_DEPTH\"" + softKeyword, LightShadow::Depth, soft);
                add(type, " \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"" + softKeyword, LightShadow::DepthNative, soft);
            }
        else
            for (bool soft : {false, true})
                add(type, std::string(" \"SHADOWS_CUBE\"") + (soft ? " \"SHADOWS_SOFT\"" : ""), LightShadow::Cube, soft);
    }
    text += "      }\n"
            "    }\n";
    return text;
}
} // namespace

std::string GetPrePassLightingShaderText()
{
    std::string text = "Shader \"Hidden/Internal-PrePassLighting\" {\n"
                       "  Properties {\n"
                       "    _LightTexture0 (\"\", Any) = \"white\" {}\n"
                       "    _LightTextureB0 (\"\", 2D) = \"white\" {}\n"
                       "    _ShadowMapTexture (\"\", Any) = \"white\" {}\n"
                       "  }\n"
                       "  SubShader {\n";
    text += LightingPass(false);
    text += LightingPass(true);
    text += "  }\n"
            "  Fallback Off\n"
            "}\n";
    return text;
}

namespace
{
// The screen-space shadow of a directional light: each pixel's world position, rebuilt from the depth
// texture, is looked up in the cascade that holds it, chosen by view depth between the split distances, or
// with SHADOWS_SPLIT_SPHERES by the first split sphere it lies in.
std::string CollectShadowsProgram(bool splitSpheres)
{
    std::string glsl = "#ifdef VERTEX\n"
                       "varying vec3 xlv_Ray;\n"
                       "varying vec2 xlv_UV;\n"
                       "void main() {\n"
                       "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                       "  xlv_Ray = gl_Normal;\n"
                       "  xlv_UV = gl_MultiTexCoord0.xy;\n"
                       "}\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform sampler2D _CameraDepthTexture;\n"
                       "uniform sampler2D _ShadowMapTexture;\n"
                       "uniform vec4 _ZBufferParams;\n"
                       "uniform mat4 _CameraToWorld;\n"
                       "uniform mat4 _World2Shadow;\n"
                       "uniform mat4 _World2Shadow1;\n"
                       "uniform mat4 _World2Shadow2;\n"
                       "uniform mat4 _World2Shadow3;\n"
                       "uniform vec4 _LightShadowData;\n"
                       "uniform vec4 nerin_ShadowFadeCenterAndType;\n";
    glsl += splitSpheres ? "uniform vec4 nerin_ShadowSplitSpheres0;\n"
                           "uniform vec4 nerin_ShadowSplitSpheres1;\n"
                           "uniform vec4 nerin_ShadowSplitSpheres2;\n"
                           "uniform vec4 nerin_ShadowSplitSpheres3;\n"
                           "uniform vec4 nerin_ShadowSplitSqRadii;\n"
                         : "uniform vec4 _LightSplitsNear;\n"
                           "uniform vec4 _LightSplitsFar;\n";
    glsl += "varying vec3 xlv_Ray;\n"
            "varying vec2 xlv_UV;\n"
            "void main() {\n"
            "  float depth = texture2D(_CameraDepthTexture, xlv_UV).r;\n"
            "  float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);\n"
            "  vec3 ray = vec3(xlv_Ray.xy, -abs(xlv_Ray.z));\n"
            "  vec3 view = ray * (eye / -ray.z);\n"
            "  vec4 world = _CameraToWorld * vec4(view.x, view.y, -view.z, 1.0);\n";
    glsl += splitSpheres ? "  vec3 d0 = world.xyz - nerin_ShadowSplitSpheres0.xyz;\n"
                           "  vec3 d1 = world.xyz - nerin_ShadowSplitSpheres1.xyz;\n"
                           "  vec3 d2 = world.xyz - nerin_ShadowSplitSpheres2.xyz;\n"
                           "  vec3 d3 = world.xyz - nerin_ShadowSplitSpheres3.xyz;\n"
                           "  vec4 w = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerin_ShadowSplitSqRadii));\n"
                           "  w.yzw = clamp(w.yzw - w.xyz, 0.0, 1.0);\n"
                         : "  vec4 z = vec4(eye);\n"
                           "  vec4 w = vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));\n";
    glsl += "  vec4 coord = (_World2Shadow * world) * w.x + (_World2Shadow1 * world) * w.y + (_World2Shadow2 * world) * w.z +\n"
            "               (_World2Shadow3 * world) * w.w;\n"
            "  float lit = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;\n"
            "  float shadow = mix(_LightShadowData.x, 1.0, lit);\n"
            "  shadow = clamp(shadow + clamp(" + std::string(kShadowFadeDistance) + " * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);\n"
            "  gl_FragColor = vec4(shadow, 1.0, 1.0, 1.0);\n"
            "}\n"
            "#endif\n";
    return glsl;
}
} // namespace

std::string GetPrePassCollectShadowsShaderText()
{
    return "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n"
           "  Properties { _ShadowMapTexture (\"\", 2D) = \"white\" {} }\n"
           "  SubShader {\n"
           "    Pass {\n"
           "      ZTest Always Cull Off ZWrite Off\n"
           "      Fog { Mode Off }\n"
           "      Program \"vp\" {\n" +
           DeferredShadersSubProgram("", CollectShadowsProgram(false)) + DeferredShadersSubProgram("\"SHADOWS_SPLIT_SPHERES\"", CollectShadowsProgram(true)) +
           "      }\n"
           "    }\n"
           "  }\n"
           "  Fallback Off\n"
           "}\n";
}

std::string GetCombineDepthNormalsShaderText()
{
    const std::string glsl = "#ifdef VERTEX\n"
                             "varying vec2 xlv_UV;\n"
                             "void main() {\n"
                             "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                             "  xlv_UV = gl_MultiTexCoord0.xy;\n"
                             "}\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform sampler2D _CameraDepthTexture;\n"
                             "uniform sampler2D _CameraNormalsTexture;\n"
                             "uniform vec4 _ZBufferParams;\n"
                             "uniform mat4 _WorldToCamera;\n"
                             "varying vec2 xlv_UV;\n"
                             "void main() {\n"
                             "  float depth = texture2D(_CameraDepthTexture, xlv_UV).r;\n"
                             "  float linear01 = clamp(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y), 0.0, 1.0);\n"
                             "  vec3 n = texture2D(_CameraNormalsTexture, xlv_UV).rgb * 2.0 - 1.0;\n"
                             "  vec3 viewNormal = (_WorldToCamera * vec4(n, 0.0)).xyz;\n"
                             "  float high = floor(linear01 * 255.0) / 255.0;\n"
                             "  float low = (linear01 - high) * 255.0;\n"
                             "  gl_FragColor = vec4(viewNormal.xy * 0.5 + 0.5, high, low);\n"
                             "}\n"
                             "#endif\n";
    return "Shader \"Hidden/Internal-CombineDepthNormals\" {\n"
           "  SubShader {\n"
           "    Pass {\n"
           "      ZTest Always Cull Off ZWrite Off\n"
           "      Fog { Mode Off }\n"
           "      Program \"vp\" {\n" +
           DeferredShadersSubProgram("", glsl) +
           "      }\n"
           "    }\n"
           "  }\n"
           "  Fallback Off\n"
           "}\n";
}
