#include "Tools/SerializedFileWriter/Shaders/GUITextureShader.h"

const char kGUITextureShaderSource[] = R"(Shader "Hidden/Internal-GUITexture" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      Cull Off ZWrite Off ZTest Always
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 guiUV;
varying vec4 guiColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    guiUV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    guiColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 guiUV;
varying vec4 guiColor;
void main()
{
    gl_FragColor = 2.0 * guiColor * texture2D(_MainTex, guiUV);
}
#endif
" } }
    }
  }
}
)";
