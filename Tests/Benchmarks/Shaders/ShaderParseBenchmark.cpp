// Parse throughput of a large shader text: many sub-shaders with fixed-function and program passes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderParser.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
std::string MakeLargeShader(int subShaderCount)
{
    std::string text = "Shader \"Bench/Large\" {\nProperties {\n"
                       "  _Color (\"Main Color\", Color) = (1,1,1,1)\n"
                       "  _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
                       "  _Cutoff (\"Cutoff\", Range(0,1)) = 0.5\n}\n";
    for (int i = 0; i < subShaderCount; ++i)
    {
        text += "SubShader {\n  LOD " + std::to_string(100 + i) + "\n  Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n";
        text += "  Pass {\n    Name \"FIXED\" // a fixed-function pass\n    Cull Back ZWrite On ZTest LEqual\n"
                "    Blend SrcAlpha OneMinusSrcAlpha\n    Material { Diffuse [_Color] Ambient (0.2,0.2,0.2,1) }\n"
                "    Lighting On\n    Fog { Mode Linear Color (0.5,0.5,0.5,1) }\n"
                "    SetTexture [_MainTex] { ConstantColor [_Color] Combine Texture * Primary Double, Texture * Constant }\n"
                "  }\n";
        text += "  Pass {\n    /* a programmable pass */\n    Program \"vp\" {\n"
                "      SubProgram \"opengl \" {\n        Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
                "        Bind \"vertex\" Vertex\n        Bind \"normal\" Normal\n        Vector 5 [_MainTex_ST]\n"
                "        Matrix 0 [_Object2World] 4\n        \"!!ARBvp1.0\nPARAM c[9] = { program.local[0..8] };\n"
                "TEMP R0;\nDP4 result.position.w, vertex.position, c[4];\nMOV result.color, vertex.color;\nEND\n\"\n"
                "      }\n      SubProgram \"d3d9 \" { Vector 4 [_A] \"vs_2_0 dcl_position v0\" }\n    }\n"
                "    Program \"fp\" {\n      SubProgram \"opengl \" {\n        Vector 0 [_Color]\n"
                "        SetTexture 0 [_MainTex] 2D 0\n        \"!!ARBfp1.0\nTEX R0, fragment.texcoord[0], texture[0], 2D;\nEND\n\"\n"
                "      }\n    }\n  }\n}\n";
    }
    return text + "Fallback \"Diffuse\"\n}\n";
}

void BM_PreParseLargeShader(benchmark::State& state)
{
    const std::string text = MakeLargeShader(int(state.range(0)));
    for (auto _ : state)
    {
        ShaderErrors errors;
        std::unique_ptr<Tintcraft::ParserShader> shader(
            Tintcraft::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors));
        if (!shader)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PreParseLargeShader)->Arg(16)->Arg(512);
}  // namespace

NERIN_BENCHMARK_MAIN()
