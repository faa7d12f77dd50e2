#include "Tools/SerializedFileWriter/Shaders/EffectShaders.h"

const char kHaloShaderSource[] = R"(Shader "Hidden/Internal-Halo" {
  SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
      Lighting Off
      Blend One One
      Cull Off ZWrite Off ZTest LEqual
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 haloUV;
varying vec4 haloColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    haloUV = gl_MultiTexCoord0.xy;
    haloColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _HaloFalloff;
varying vec2 haloUV;
varying vec4 haloColor;
void main()
{
    gl_FragColor = haloColor * texture2D(_HaloFalloff, haloUV).a;
}
#endif
" } }
    }
  }
}
)";

const char kFlareShaderSource[] = R"(Shader "Hidden/Internal-Flare" {
  SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
      Lighting Off
      Blend One One
      Cull Off ZWrite Off ZTest Always
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 flareUV;
varying vec4 flareColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    flareUV = gl_MultiTexCoord0.xy;
    flareColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _FlareTexture;
varying vec2 flareUV;
varying vec4 flareColor;
void main()
{
    gl_FragColor = flareColor * texture2D(_FlareTexture, flareUV);
}
#endif
" } }
    }
  }
}
)";
