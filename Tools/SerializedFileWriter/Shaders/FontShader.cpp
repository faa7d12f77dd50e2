#include "Tools/SerializedFileWriter/Shaders/FontShader.h"

const char kFontShaderSource[] = R"(Shader "Hidden/Internal-Font" {
  Properties { _MainTex ("Font Texture", 2D) = "white" {} }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "true" }
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off
      Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
      SetTexture [_MainTex] { combine primary, texture * primary }
    }
  }
}
)";
