Shader "VertexLit" {
Properties {
	_Color ("Main Color", Color) = (1,1,1,1)
	_SpecColor ("Spec Color", Color) = (1,1,1,1)
	_Emission ("Emissive Color", Color) = (0,0,0,0)
	_Shininess ("Shininess", Range (0.01, 1)) = 0.7
	_MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
	Tags { "RenderType" = "Opaque" }
	LOD 100
	Pass {
		Tags { "LIGHTMODE" = "Vertex" }
		Material {
			Diffuse [_Color]
			Ambient [_Color]
			Shininess [_Shininess]
			Specular [_SpecColor]
			Emission [_Emission]
		}
		Lighting On
		SeparateSpecular On
		SetTexture [_MainTex] {
			constantColor [_Color]
			Combine texture * primary DOUBLE, texture * constant
		}
	}
	// Lightmapped objects: twice the lightmap's colour, read at the second UV set through the object's
	// scale and offset, lights the texture and the main colour.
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
void main() {
  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;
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
void main() {
  vec4 albedo = texture2D(_MainTex, xlv_UV) * _Color;
  gl_FragColor = vec4(albedo.rgb * 2.0 * texture2D(nerin_Lightmap, xlv_LightmapUV).rgb, albedo.a);
}
#endif
"
    }
		}
	}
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
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_CUBE" }
      "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  toLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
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
}
