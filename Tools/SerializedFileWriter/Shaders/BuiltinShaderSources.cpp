#include "Tools/SerializedFileWriter/Shaders/BuiltinShaderSources.h"

const char* const kCameraDepthTextureShader = R"(Shader "Hidden/Camera-DepthTexture" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "normal" Normal "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" } }
    }
  }
}
)";

const char* const kCameraDepthNormalTextureShader = R"(Shader "Hidden/Camera-DepthNormalTexture" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "normal" Normal "!!GLSL
varying vec4 xlv_NormalDepth;
#ifdef VERTEX
uniform vec4 _ProjectionParams;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_NormalDepth.xyz = gl_NormalMatrix * gl_Normal;
  xlv_NormalDepth.w = -(gl_ModelViewMatrix * gl_Vertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
void main() {
  vec3 n = normalize(xlv_NormalDepth.xyz);
  vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  vec2 depth = fract(vec2(1.0, 255.0) * xlv_NormalDepth.w);
  depth.x -= depth.y / 255.0;
  gl_FragColor = vec4(encoded, depth);
}
#endif
" } }
    }
  }
}
)";
