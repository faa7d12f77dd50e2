#include "Tools/SerializedFileWriter/Shaders/TerrainShaders.h"

namespace
{
// The splat passes: texture coordinates run 0..1 over the terrain; each layer repeats by its scale.
std::string SplatShader(const char* name, bool addPass)
{
    std::string text = std::string("Shader \"") + name + "\" {\n"
        "  Properties {\n"
        "    _Control (\"Control (RGBA)\", 2D) = \"" + (addPass ? "black" : "red") + "\" {}\n"
        "    _Splat3 (\"Layer 3 (A)\", 2D) = \"white\" {}\n"
        "    _Splat2 (\"Layer 2 (B)\", 2D) = \"white\" {}\n"
        "    _Splat1 (\"Layer 1 (G)\", 2D) = \"white\" {}\n"
        "    _Splat0 (\"Layer 0 (R)\", 2D) = \"white\" {}\n"
        "    _MainTex (\"BaseMap (RGB)\", 2D) = \"white\" {}\n"
        "    _Color (\"Main Color\", Color) = (1,1,1,1)\n"
        "  }\n"
        "  SubShader {\n"
        "    Tags { \"SplatCount\" = \"4\" \"Queue\" = \"" + (addPass ? "Geometry-99" : "Geometry-100") +
        "\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Opaque\" }\n"
        "    Pass {\n" +
        (addPass ? "      Blend One One ZWrite Off ZTest LEqual\n" : "      ZWrite On ZTest LEqual\n") +
        "      Lighting Off\n"
        "      Fog { Mode Off }\n"
        "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
        "varying vec2 splatUV;\n"
        "varying vec4 splatUV01;\n"
        "varying vec4 splatUV23;\n"
        "varying float splatLight;\n"
        "#ifdef VERTEX\n"
        "uniform vec4 _Splat0_ST;\n"
        "uniform vec4 _Splat1_ST;\n"
        "uniform vec4 _Splat2_ST;\n"
        "uniform vec4 _Splat3_ST;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
        "    vec2 uv = gl_MultiTexCoord0.xy;\n"
        "    splatUV = uv;\n"
        "    splatUV01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);\n"
        "    splatUV23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);\n"
        "    vec3 n = normalize(gl_Normal);\n"
        "    splatLight = 0.35 + 0.65 * max(dot(n, normalize(vec3(0.3, 1.0, 0.2))), 0.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _Control;\n"
        "uniform sampler2D _Splat0;\n"
        "uniform sampler2D _Splat1;\n"
        "uniform sampler2D _Splat2;\n"
        "uniform sampler2D _Splat3;\n"
        "void main()\n"
        "{\n"
        "    vec4 w = texture2D(_Control, splatUV);\n"
        "    vec3 c = w.r * texture2D(_Splat0, splatUV01.xy).rgb + w.g * texture2D(_Splat1, splatUV01.zw).rgb\n"
        "           + w.b * texture2D(_Splat2, splatUV23.xy).rgb + w.a * texture2D(_Splat3, splatUV23.zw).rgb;\n"
        "    gl_FragColor = vec4(c * splatLight, " + (addPass ? "0.0" : "1.0") + ");\n"
        "}\n"
        "#endif\n"
        "\" } }\n"
        "    }\n"
        "  }\n";
    if (!addPass)
        text += "  Dependency \"AddPassShader\" = \"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass\"\n"
                "  Dependency \"BaseMapShader\" = \"Diffuse\"\n";
    return text + "}\n";
}

// One pass of a waving detail shader; the first keeps fragments at or above the cutoff and writes
// depth, the second blends the rest over them.
std::string WavingPass(bool billboard, bool blended)
{
    return std::string("    Pass {\n") +
        (blended ? "      Blend SrcAlpha OneMinusSrcAlpha ZWrite Off ZTest LEqual\n" : "      ZWrite On ZTest LEqual\n") +
        "      Cull Off Lighting Off\n"
        "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
        "varying vec2 detailUV;\n"
        "varying vec4 detailColor;\n"
        "#ifdef VERTEX\n"
        "uniform vec4 _CameraPosition;\n"
        "uniform vec4 _CameraRight;\n"
        "uniform vec4 _CameraUp;\n"
        "uniform vec4 _WaveAndDistance;\n"
        "uniform vec4 _WavingTint;\n" +
        (billboard ? "attribute vec4 TANGENT;\n" : "") +
        "void main()\n"
        "{\n"
        "    vec4 pos = gl_Vertex;\n" +
        (billboard ? "    pos.xyz += TANGENT.x * _CameraRight.xyz + TANGENT.y * _CameraUp.xyz;\n" : "") +
        "    float phase = _WaveAndDistance.x * _WaveAndDistance.y + dot(pos.xz, vec2(0.12, 0.07));\n"
        "    float sway = sin(phase) * _WaveAndDistance.z * 0.1 * gl_Color.a;\n"
        "    pos.xz += vec2(sway, sway * 0.5);\n"
        "    vec3 toCamera = pos.xyz - _CameraPosition.xyz;\n"
        "    float fade = clamp(2.0 * (1.0 - dot(toCamera, toCamera) * _CameraPosition.w), 0.0, 1.0);\n"
        "    gl_Position = gl_ModelViewProjectionMatrix * pos;\n"
        "    detailUV = gl_MultiTexCoord0.xy;\n"
        "    vec3 tinted = mix(gl_Color.rgb, gl_Color.rgb * _WavingTint.rgb * 2.0, clamp(sway * 4.0, 0.0, 1.0) * _WavingTint.a);\n"
        "    detailColor = vec4(tinted, fade);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _MainTex;\n"
        "uniform float _Cutoff;\n"
        "void main()\n"
        "{\n"
        "    vec4 c = texture2D(_MainTex, detailUV);\n"
        "    float a = c.a * detailColor.a;\n" +
        (blended ? "    if (a >= _Cutoff || a <= 0.0) discard;\n" : "    if (a < _Cutoff) discard;\n") +
        "    gl_FragColor = vec4(c.rgb * detailColor.rgb, " + (blended ? "a" : "1.0") + ");\n"
        "}\n"
        "#endif\n"
        "\" } }\n"
        "    }\n";
}

std::string WavingShader(const char* name, bool billboard)
{
    return std::string("Shader \"") + name + "\" {\n"
        "  Properties {\n"
        "    _WavingTint (\"Fade Color\", Color) = (0.7,0.6,0.5,0)\n"
        "    _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" {}\n"
        "    _WaveAndDistance (\"Wave and distance\", Vector) = (12,3.6,1,1)\n"
        "    _Cutoff (\"Cutoff\", Float) = 0.5\n"
        "  }\n"
        "  SubShader {\n"
        "    Tags { \"Queue\" = \"Geometry+200\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"" +
        (billboard ? "GrassBillboard" : "Grass") + "\" }\n" + WavingPass(billboard, false) + WavingPass(billboard, true) +
        "  }\n"
        "}\n";
}

std::string FirstPassText() { return SplatShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", false); }
std::string AddPassText() { return SplatShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", true); }
std::string BillboardText() { return WavingShader("Hidden/TerrainEngine/Details/BillboardWavingDoublePass", true); }
std::string WavingMeshText() { return WavingShader("Hidden/TerrainEngine/Details/WavingDoublePass", false); }

std::string VertexLitText()
{
    return "Shader \"Hidden/TerrainEngine/Details/Vertexlit\" {\n"
           "  Properties {\n"
           "    _MainTex (\"Main Texture\", 2D) = \"white\" {}\n"
           "    _Cutoff (\"Cutoff\", Float) = 0.5\n"
           "  }\n"
           "  SubShader {\n"
           "    Tags { \"RenderType\" = \"Opaque\" }\n"
           "    Pass {\n"
           "      Material { Diffuse (1,1,1,1) Ambient (1,1,1,1) }\n"
           "      Lighting On\n"
           "      ColorMaterial AmbientAndDiffuse\n"
           "      AlphaTest Greater [_Cutoff]\n"
           "      SetTexture [_MainTex] { combine texture * primary DOUBLE, texture }\n"
           "    }\n"
           "  }\n"
           "}\n";
}

// Far trees: each quad's four corners sit at the tree's base (world space) and are moved along the
// imposter camera's right and up by the second texture coordinates; the first pick the prototype's
// area of the imposter texture ("_MainTex"), v running from -H at the bottom to +H at the top.
// Trees beyond the draw distance collapse to nothing.
std::string BillboardTreeText()
{
    return "Shader \"Hidden/TerrainEngine/BillboardTree\" {\n"
           "  Properties {\n"
           "    _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" {}\n"
           "  }\n"
           "  SubShader {\n"
           "    Tags { \"Queue\" = \"Transparent-100\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"TreeBillboard\" }\n"
           "    Pass {\n"
           "      ZWrite On ZTest LEqual Cull Off Lighting Off\n"
           "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
           "varying vec2 treeUV;\n"
           "varying vec4 treeTint;\n"
           "#ifdef VERTEX\n"
           "uniform vec4 _TreeBillboardCameraRight;\n"
           "uniform vec4 _TreeBillboardCameraUp;\n"
           "uniform vec4 _TreeBillboardCameraPos;\n"
           "uniform vec4 _TreeBillboardDistances;\n"
           "void main()\n"
           "{\n"
           "    vec4 pos = gl_Vertex;\n"
           "    vec3 toCamera = pos.xyz - _TreeBillboardCameraPos.xyz;\n"
           "    float inside = dot(toCamera, toCamera) > _TreeBillboardDistances.x ? 0.0 : 1.0;\n"
           "    vec2 offset = gl_MultiTexCoord1.xy * inside;\n"
           "    pos.xyz += offset.x * _TreeBillboardCameraRight.xyz + offset.y * _TreeBillboardCameraUp.xyz;\n"
           "    gl_Position = gl_ModelViewProjectionMatrix * pos;\n"
           "    treeUV = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);\n"
           "    treeTint = gl_Color;\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform sampler2D _MainTex;\n"
           "void main()\n"
           "{\n"
           "    vec4 c = texture2D(_MainTex, treeUV);\n"
           "    if (c.a < 0.3) discard;\n"
           "    gl_FragColor = vec4(c.rgb * treeTint.rgb, 1.0);\n"
           "}\n"
           "#endif\n"
           "\" } }\n"
           "    }\n"
           "  }\n"
           "}\n";
}

// A tree prototype's image in the imposter texture: its mesh in "_Color" times "_MainTex", lit from
// above, opaque where it covers (the texture is cleared to alpha 0).
std::string TreeImposterText()
{
    return "Shader \"Hidden/TerrainEngine/Tree Imposter\" {\n"
           "  Properties {\n"
           "    _Color (\"Main Color\", Color) = (1,1,1,1)\n"
           "    _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
           "  }\n"
           "  SubShader {\n"
           "    Pass {\n"
           "      ZWrite On ZTest LEqual Cull Off Lighting Off\n"
           "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
           "varying vec2 treeUV;\n"
           "varying float treeLight;\n"
           "#ifdef VERTEX\n"
           "void main()\n"
           "{\n"
           "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
           "    treeUV = gl_MultiTexCoord0.xy;\n"
           "    treeLight = 0.55 + 0.45 * max(normalize(gl_Normal).y, 0.0);\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform sampler2D _MainTex;\n"
           "uniform vec4 _Color;\n"
           "void main()\n"
           "{\n"
           "    gl_FragColor = vec4(texture2D(_MainTex, treeUV).rgb * _Color.rgb * treeLight, 1.0);\n"
           "}\n"
           "#endif\n"
           "\" } }\n"
           "    }\n"
           "  }\n"
           "}\n";
}
}

const TerrainShaderText kTerrainShaders[7] = {
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", &AddPassText},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", &FirstPassText},
    {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", &BillboardText},
    {"Hidden/TerrainEngine/Details/Vertexlit", &VertexLitText},
    {"Hidden/TerrainEngine/Details/WavingDoublePass", &WavingMeshText},
    {"Hidden/TerrainEngine/BillboardTree", &BillboardTreeText},
    {"Hidden/TerrainEngine/Tree Imposter", &TreeImposterText},
};
