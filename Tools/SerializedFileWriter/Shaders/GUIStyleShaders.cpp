#include "Tools/SerializedFileWriter/Shaders/GUIStyleShaders.h"

const char kGUITextureClipShaderSource[] = R"(Shader "Hidden/Internal-GUITextureClip" {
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
uniform mat4 _GUIClipTextureMatrix;
varying vec2 guiUV;
varying vec2 guiClipUV;
varying vec4 guiColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    guiUV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    guiClipUV = (_GUIClipTextureMatrix * (gl_ModelViewMatrix * gl_Vertex)).xy;
    guiColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying vec2 guiUV;
varying vec2 guiClipUV;
varying vec4 guiColor;
void main()
{
    vec4 color = guiColor * texture2D(_MainTex, guiUV);
    color.a *= texture2D(_GUIClipTexture, guiClipUV).a;
    gl_FragColor = color;
}
#endif
" } }
    }
  }
}
)";

const char kGUITextureClipTextShaderSource[] = R"(Shader "Hidden/Internal-GUITextureClipText" {
  Properties { _MainTex ("Font Texture", 2D) = "white" {} _Color ("Text Color", Color) = (1,1,1,1) }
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
uniform mat4 _GUIClipTextureMatrix;
varying vec2 guiUV;
varying vec2 guiClipUV;
varying vec4 guiColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    guiUV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    guiClipUV = (_GUIClipTextureMatrix * (gl_ModelViewMatrix * gl_Vertex)).xy;
    guiColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying vec2 guiUV;
varying vec2 guiClipUV;
varying vec4 guiColor;
uniform vec4 _Color;
void main()
{
    vec4 color = guiColor * _Color;
    color.a *= texture2D(_MainTex, guiUV).a * texture2D(_GUIClipTexture, guiClipUV).a;
    gl_FragColor = color;
}
#endif
" } }
    }
  }
}
)";

const char kGUITextureBlitShaderSource[] = R"(Shader "Hidden/Internal-GUITextureBlit" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
      Lighting Off
      Blend Off
      Cull Off ZWrite Off ZTest Always
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _GUIClipTextureMatrix;
varying vec2 guiUV;
varying vec2 guiClipUV;
varying vec4 guiColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    guiUV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    guiClipUV = (_GUIClipTextureMatrix * (gl_ModelViewMatrix * gl_Vertex)).xy;
    guiColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying vec2 guiUV;
varying vec2 guiClipUV;
varying vec4 guiColor;
void main()
{
    if (texture2D(_GUIClipTexture, guiClipUV).a < 0.5)
        discard;
    gl_FragColor = guiColor * texture2D(_MainTex, guiUV);
}
#endif
" } }
    }
  }
}
)";
