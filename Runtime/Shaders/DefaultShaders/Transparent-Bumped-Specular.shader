// Sections:
//   The forward base pass
//   The forward pass of each further light
//   The vertex-lit path
Shader "Transparent/Bumped Specular" {
Properties {
	_Color ("Main Color", Color) = (1,1,1,1)
	_SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
	_Shininess ("Shininess", Range (0.01, 1)) = 0.078125
	_MainTex ("Base (RGB) TransGloss (A)", 2D) = "white" {}
	_BumpMap ("Normalmap", 2D) = "bump" {}
}
// The standard "Transparent/Bumped Specular": "Diffuse"'s lighting, with Blinn-Phong highlights of
// _SpecColor (exponent _Shininess x 128, the texture's alpha the gloss), doubled as the lights are, with
// the normal of _BumpMap in the tangent frame of the mesh's tangents, blended by alpha; transparent
// objects receive no shadows.
// Written by Tools/standard_shaders.py: change the script, not this file.
SubShader {
	Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "true" "RenderType" = "Transparent" }
	LOD 400
	// ---- The forward base pass
	Pass {
		Name "FORWARD"
		Tags { "LIGHTMODE" = "ForwardBase" }
		ZWrite Off
		Blend SrcAlpha OneMinusSrcAlpha
		Program "vp" {
    SubProgram "opengl " {
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_TRANSPARENT 1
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
#define STD_TRANSPARENT 1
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
		}
	}
	// ---- The forward pass of each further light
	Pass {
		Name "FORWARD"
		Tags { "LIGHTMODE" = "ForwardAdd" }
		ZWrite Off Blend SrcAlpha One Fog { Color (0,0,0,0) }
		Program "vp" {
    SubProgram "opengl " {
      Keywords { "POINT" }
      "!!GLSL
#define STD_SPECULAR 1
#define STD_BUMPED 1
#define STD_TRANSPARENT 1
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
#define STD_TRANSPARENT 1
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
#define STD_TRANSPARENT 1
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
#define STD_TRANSPARENT 1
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
#define STD_TRANSPARENT 1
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
		}
	}
}
// ---- The vertex-lit path
// Per-vertex lighting for the vertex-lit path.
SubShader {
	Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "true" "RenderType" = "Transparent" }
	LOD 400
	Pass {
		Tags { "LIGHTMODE" = "Vertex" }
		ZWrite Off
		Blend SrcAlpha OneMinusSrcAlpha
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
}
Fallback "VertexLit"
}
