// Sections:
//   The forward base pass
//   The forward pass of each further light
//   The deferred base pass
//   The deferred final pass
//   The shadow caster
//   The shadow collector
//   The vertex-lit path
Shader "Transparent/Cutout/Bumped Specular" {
Properties {
	_Color ("Main Color", Color) = (1,1,1,1)
	_SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
	_Shininess ("Shininess", Range (0.01, 1)) = 0.078125
	_MainTex ("Base (RGB) TransGloss (A)", 2D) = "white" {}
	_BumpMap ("Normalmap", 2D) = "bump" {}
	_Cutoff ("Alpha cutoff", Range (0,1)) = 0.5
}
// The standard "Transparent/Cutout/Bumped Specular": "Diffuse"'s lighting, with Blinn-Phong highlights of
// _SpecColor (exponent _Shininess x 128, the texture's alpha the gloss), doubled as the lights are, with
// the normal of _BumpMap in the tangent frame of the mesh's tangents, without the pixels whose alpha
// (texture x colour) is below _Cutoff, in the shadows too.
// Written by Tools/standard_shaders.py: change the script, not this file.
SubShader {
	Tags { "QUEUE" = "AlphaTest" "IGNOREPROJECTOR" = "true" "RenderType" = "TransparentCutout" }
	LOD 400
	// ---- The forward base pass
	Pass {
		Name "FORWARD"
		Tags { "LIGHTMODE" = "ForwardBase" }
		Program "vp" {
    SubProgram "opengl " {
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_SCREEN" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SHADOWS_SCREEN 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "VERTEXLIGHT_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define VERTEXLIGHT_ON 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_SCREEN" "VERTEXLIGHT_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SHADOWS_SCREEN 1
#define VERTEXLIGHT_ON 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "LIGHTMAP_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define LIGHTMAP_ON 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_SCREEN" "LIGHTMAP_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SHADOWS_SCREEN 1
#define LIGHTMAP_ON 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "VERTEXLIGHT_ON" "LIGHTMAP_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define VERTEXLIGHT_ON 1
#define LIGHTMAP_ON 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_SCREEN" "VERTEXLIGHT_ON" "LIGHTMAP_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SHADOWS_SCREEN 1
#define VERTEXLIGHT_ON 1
#define LIGHTMAP_ON 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_Light;
varying vec3 xlv_World;
#ifdef LIGHTMAP_ON
varying vec2 xlv_LightmapUV;
#endif
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
#ifdef LIGHTMAP_ON
uniform vec4 nerin_LightmapST;
#endif
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
#ifdef VERTEXLIGHT_ON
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
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
  vec3 p = (_Object2World * gl_Vertex).xyz;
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
uniform sampler2D _MainTex;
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
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  float atten = 1.0;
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
"
    }
		}
	}
	// ---- The forward pass of each further light
	Pass {
		Name "FORWARD"
		Tags { "LIGHTMODE" = "ForwardAdd" }
		ZWrite Off Blend One One Fog { Color (0,0,0,0) }
		Program "vp" {
    SubProgram "opengl " {
      Keywords { "POINT" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define POINT 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define DIRECTIONAL 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SPOT 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "POINT_COOKIE" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define POINT_COOKIE 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL_COOKIE" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define DIRECTIONAL_COOKIE 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SPOT 1
#define SHADOWS_DEPTH 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define SPOT 1
#define SHADOWS_DEPTH 1
#define SHADOWS_NATIVE 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "POINT" "SHADOWS_CUBE" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define POINT 1
#define SHADOWS_CUBE 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define DIRECTIONAL 1
#define SHADOWS_SCREEN 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define DIRECTIONAL_COOKIE 1
#define SHADOWS_SCREEN 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
varying vec3 xlv_World;
#ifdef SHADOWS_SCREEN
varying vec4 xlv_Screen;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
  xlv_World = (_Object2World * gl_Vertex).xyz;
#ifdef SHADOWS_SCREEN
  xlv_Screen = clip;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_World * _WorldSpaceLightPos0.w;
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
"
    }
		}
	}
	// ---- The deferred base pass
	Pass {
		Name "PREPASS"
		Tags { "LIGHTMODE" = "PrePassBase" }
		Fog { Mode Off }
		Program "vp" {
    SubProgram "opengl " {
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
#ifdef STD_BUMPED
varying vec3 xlv_Tangent;
varying vec3 xlv_Binormal;
varying vec2 xlv_BumpUV;
#endif
#ifdef STD_SPECULAR
varying vec3 xlv_World;
#endif
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
#ifdef STD_BUMPED
attribute vec4 TANGENT;
uniform vec4 _BumpMap_ST;
#endif
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  xlv_Normal = n;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef STD_BUMPED
  vec3 t = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
  xlv_Tangent = t;
  xlv_Binormal = cross(n, t) * TANGENT.w;
  xlv_BumpUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
#endif
#ifdef STD_SPECULAR
  xlv_World = (_Object2World * gl_Vertex).xyz;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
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
void main() {
#ifdef STD_CUTOUT
  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;
#endif
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
#ifdef STD_SPECULAR
  gl_FragColor = vec4(SurfaceNormal() * 0.5 + 0.5, _Shininess);
#else
  gl_FragColor = vec4(SurfaceNormal() * 0.5 + 0.5, 0.0);
#endif
}
#endif
"
    }
		}
	}
	// ---- The deferred final pass
	Pass {
		Name "PREPASS"
		Tags { "LIGHTMODE" = "PrePassFinal" }
		ZWrite Off
		Program "vp" {
    SubProgram "opengl " {
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
varying vec2 xlv_UV;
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
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  xlv_Screen = clip;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec4 buffered = texture2D(_LightBuffer, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5);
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
"
    }
    SubProgram "opengl " {
      Keywords { "HDR_LIGHT_PREPASS_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define HDR_LIGHT_PREPASS_ON 1
varying vec2 xlv_UV;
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
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  xlv_Screen = clip;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec4 buffered = texture2D(_LightBuffer, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5);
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
"
    }
    SubProgram "opengl " {
      Keywords { "LIGHTMAP_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define LIGHTMAP_ON 1
varying vec2 xlv_UV;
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
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  xlv_Screen = clip;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec4 buffered = texture2D(_LightBuffer, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5);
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
"
    }
    SubProgram "opengl " {
      Keywords { "HDR_LIGHT_PREPASS_ON" "LIGHTMAP_ON" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_CUTOUT 1
#define HDR_LIGHT_PREPASS_ON 1
#define LIGHTMAP_ON 1
varying vec2 xlv_UV;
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
uniform vec4 nerin_SHAr;
uniform vec4 nerin_SHAg;
uniform vec4 nerin_SHAb;
uniform vec4 nerin_SHBr;
uniform vec4 nerin_SHBg;
uniform vec4 nerin_SHBb;
uniform vec4 nerin_SHC;
void main() {
  vec4 clip = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position = clip;
  xlv_Screen = clip;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
  vec4 n1 = vec4(n, 1.0);
  vec3 sh = vec3(dot(nerin_SHAr, n1), dot(nerin_SHAg, n1), dot(nerin_SHAb, n1));
  vec4 nn = n.xyzz * n.yzzx;
  sh += vec3(dot(nerin_SHBr, nn), dot(nerin_SHBg, nn), dot(nerin_SHBb, nn));
  sh += nerin_SHC.rgb * (n.x * n.x - n.y * n.y);
#ifdef LIGHTMAP_ON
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
#ifdef STD_CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
  vec4 buffered = texture2D(_LightBuffer, xlv_Screen.xy / xlv_Screen.w * 0.5 + 0.5);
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
"
    }
		}
	}
	// ---- The shadow caster
	Pass {
      Name "ShadowCaster"
      Tags { "LIGHTMODE" = "SHADOWCASTER" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual Cull Off
      Offset 2, 1
      Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" }
      "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_UV;
uniform vec4 nerin_LightShadowBias;
// (bias, 1): an orthographic map's bias, in clip units; (bias, 0): a perspective map's, in world units
// along the ray from the light, which keeps the caster's place in the map. Offset adds the slope's
// part, so faces the light meets at a grazing angle do not shadow themselves.
void main() {
  vec4 view = gl_ModelViewMatrix * gl_Vertex;
  view.xyz *= 1.0 + nerin_LightShadowBias.x * (1.0 - nerin_LightShadowBias.y) / max(length(view.xyz), 1e-4);
  vec4 p = gl_ProjectionMatrix * view;
  p.z += nerin_LightShadowBias.x * nerin_LightShadowBias.y * p.w;
  gl_Position = p;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_UV;
void main() {
  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;
  gl_FragColor = vec4(0.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_CUBE" }
      "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_UV;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  toLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_UV;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;
  float d = min(length(toLight) * _LightPositionRange.w, 0.999);
  vec4 enc = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
  enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
  gl_FragColor = enc;
}
#endif
"
    }
      }
    }
    // ---- The shadow collector
    // Each cascade's map coordinate is affine in the world position (the maps are orthographic), so the
    // vertices compute it and the pixels interpolate it, as exactly as the position itself.
    Pass {
      Name "ShadowCollector"
      Tags { "LIGHTMODE" = "SHADOWCOLLECTOR" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual
      Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" }
      "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_UV;
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec4 world = _Object2World * gl_Vertex;
  worldPos = world.xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  shadowCoord0 = (_World2Shadow * world).xyz;
  shadowCoord1 = (_World2Shadow1 * world).xyz;
  shadowCoord2 = (_World2Shadow2 * world).xyz;
  shadowCoord3 = (_World2Shadow3 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_UV;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
uniform vec4 nerin_ShadowFadeCenterAndType;
uniform vec4 _ProjectionParams;
uniform sampler2D _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;
  vec4 z = vec4(viewDepth);
  vec4 w = vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));
  vec3 coord = shadowCoord0 * w.x + shadowCoord1 * w.y + shadowCoord2 * w.z + shadowCoord3 * w.w;
  float lit = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
  float shadow = mix(_LightShadowData.x, 1.0, lit);
  float fadeDistance = mix(viewDepth, distance(worldPos, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w);
  shadow = clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  float depth = clamp(viewDepth * _ProjectionParams.w, 0.0, 0.9999);
  gl_FragColor = vec4(shadow, floor(depth * 255.0) / 255.0, fract(depth * 255.0), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_UV;
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec4 world = _Object2World * gl_Vertex;
  worldPos = world.xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  shadowCoord0 = (_World2Shadow * world).xyz;
  shadowCoord1 = (_World2Shadow1 * world).xyz;
  shadowCoord2 = (_World2Shadow2 * world).xyz;
  shadowCoord3 = (_World2Shadow3 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_UV;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
uniform vec4 nerin_ShadowFadeCenterAndType;
uniform vec4 _ProjectionParams;
uniform sampler2DShadow _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;
  vec4 z = vec4(viewDepth);
  vec4 w = vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));
  vec3 coord = shadowCoord0 * w.x + shadowCoord1 * w.y + shadowCoord2 * w.z + shadowCoord3 * w.w;
  float lit = shadow2D(_ShadowMapTexture, coord).r;
  float shadow = mix(_LightShadowData.x, 1.0, lit);
  float fadeDistance = mix(viewDepth, distance(worldPos, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w);
  shadow = clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  float depth = clamp(viewDepth * _ProjectionParams.w, 0.0, 0.9999);
  gl_FragColor = vec4(shadow, floor(depth * 255.0) / 255.0, fract(depth * 255.0), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_SPLIT_SPHERES" }
      "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_UV;
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec4 world = _Object2World * gl_Vertex;
  worldPos = world.xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  shadowCoord0 = (_World2Shadow * world).xyz;
  shadowCoord1 = (_World2Shadow1 * world).xyz;
  shadowCoord2 = (_World2Shadow2 * world).xyz;
  shadowCoord3 = (_World2Shadow3 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_UV;
uniform vec4 nerin_ShadowSplitSpheres0;
uniform vec4 nerin_ShadowSplitSpheres1;
uniform vec4 nerin_ShadowSplitSpheres2;
uniform vec4 nerin_ShadowSplitSpheres3;
uniform vec4 nerin_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 nerin_ShadowFadeCenterAndType;
uniform vec4 _ProjectionParams;
uniform sampler2D _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;
  vec3 d0 = worldPos - nerin_ShadowSplitSpheres0.xyz;
  vec3 d1 = worldPos - nerin_ShadowSplitSpheres1.xyz;
  vec3 d2 = worldPos - nerin_ShadowSplitSpheres2.xyz;
  vec3 d3 = worldPos - nerin_ShadowSplitSpheres3.xyz;
  vec4 w = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerin_ShadowSplitSqRadii));
  w.yzw = clamp(w.yzw - w.xyz, 0.0, 1.0);
  vec3 coord = shadowCoord0 * w.x + shadowCoord1 * w.y + shadowCoord2 * w.z + shadowCoord3 * w.w;
  float lit = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
  float shadow = mix(_LightShadowData.x, 1.0, lit);
  float fadeDistance = mix(viewDepth, distance(worldPos, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w);
  shadow = clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  float depth = clamp(viewDepth * _ProjectionParams.w, 0.0, 0.9999);
  gl_FragColor = vec4(shadow, floor(depth * 255.0) / 255.0, fract(depth * 255.0), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" }
      "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_UV;
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  vec4 world = _Object2World * gl_Vertex;
  worldPos = world.xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  shadowCoord0 = (_World2Shadow * world).xyz;
  shadowCoord1 = (_World2Shadow1 * world).xyz;
  shadowCoord2 = (_World2Shadow2 * world).xyz;
  shadowCoord3 = (_World2Shadow3 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_UV;
uniform vec4 nerin_ShadowSplitSpheres0;
uniform vec4 nerin_ShadowSplitSpheres1;
uniform vec4 nerin_ShadowSplitSpheres2;
uniform vec4 nerin_ShadowSplitSpheres3;
uniform vec4 nerin_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 nerin_ShadowFadeCenterAndType;
uniform vec4 _ProjectionParams;
uniform sampler2DShadow _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
varying vec3 shadowCoord0;
varying vec3 shadowCoord1;
varying vec3 shadowCoord2;
varying vec3 shadowCoord3;
void main() {
  if (texture2D(_MainTex, xlv_UV).a * _Color.a < _Cutoff) discard;
  vec3 d0 = worldPos - nerin_ShadowSplitSpheres0.xyz;
  vec3 d1 = worldPos - nerin_ShadowSplitSpheres1.xyz;
  vec3 d2 = worldPos - nerin_ShadowSplitSpheres2.xyz;
  vec3 d3 = worldPos - nerin_ShadowSplitSpheres3.xyz;
  vec4 w = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerin_ShadowSplitSqRadii));
  w.yzw = clamp(w.yzw - w.xyz, 0.0, 1.0);
  vec3 coord = shadowCoord0 * w.x + shadowCoord1 * w.y + shadowCoord2 * w.z + shadowCoord3 * w.w;
  float lit = shadow2D(_ShadowMapTexture, coord).r;
  float shadow = mix(_LightShadowData.x, 1.0, lit);
  float fadeDistance = mix(viewDepth, distance(worldPos, nerin_ShadowFadeCenterAndType.xyz), nerin_ShadowFadeCenterAndType.w);
  shadow = clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  float depth = clamp(viewDepth * _ProjectionParams.w, 0.0, 0.9999);
  gl_FragColor = vec4(shadow, floor(depth * 255.0) / 255.0, fract(depth * 255.0), 1.0);
}
#endif
"
    }
      }
    }
}
// ---- The vertex-lit path
// Per-vertex lighting for the vertex-lit path; lightmapped objects take twice their lightmap's colour.
SubShader {
	Tags { "QUEUE" = "AlphaTest" "IGNOREPROJECTOR" = "true" "RenderType" = "TransparentCutout" }
	LOD 400
	Pass {
		Tags { "LIGHTMODE" = "Vertex" }
		AlphaTest Greater [_Cutoff]
		Material {
			Diffuse [_Color]
			Ambient [_Color]
			Shininess [_Shininess]
			Specular [_SpecColor]
		}
		Lighting On
		SeparateSpecular On
		SetTexture [_MainTex] {
			constantColor [_Color]
			Combine texture * primary DOUBLE, texture * constant
		}
	}
	Pass {
		Tags { "LIGHTMODE" = "VertexLM" }
		Program "vp" {
    SubProgram "opengl " {
      "!!GLSL
varying vec2 xlv_UV;
varying vec2 xlv_LightmapUV;
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform vec4 nerin_LightmapST;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  xlv_LightmapUV = gl_MultiTexCoord1.xy * nerin_LightmapST.xy + nerin_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D nerin_Lightmap;
uniform vec4 _Color;
uniform float _Cutoff;
void main() {
  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;
  if (albedo.a < _Cutoff) discard;
  gl_FragColor = vec4(albedo.rgb * 2.0 * texture2D(nerin_Lightmap, xlv_LightmapUV).rgb, albedo.a);
}
#endif
"
    }
		}
	}
	// The same where the device takes the lightmap passes of several texture units.
	Pass {
		Tags { "LIGHTMODE" = "VertexLMRGBM" }
		Program "vp" {
    SubProgram "opengl " {
      "!!GLSL
varying vec2 xlv_UV;
varying vec2 xlv_LightmapUV;
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform vec4 nerin_LightmapST;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  xlv_LightmapUV = gl_MultiTexCoord1.xy * nerin_LightmapST.xy + nerin_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D nerin_Lightmap;
uniform vec4 _Color;
uniform float _Cutoff;
void main() {
  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;
  if (albedo.a < _Cutoff) discard;
  gl_FragColor = vec4(albedo.rgb * 2.0 * texture2D(nerin_Lightmap, xlv_LightmapUV).rgb, albedo.a);
}
#endif
"
    }
		}
	}
}
Fallback "VertexLit"
}
