Shader "SampleGame/Tree" {
  Properties { _Color ("Main Color", Color) = (1,1,1,1) _MainTex ("Base", 2D) = "white" {} }
  SubShader {
    Pass {
      ZWrite On Cull Off Lighting Off
      Program "vp" { SubProgram "opengl " { "!!GLSL
varying float treeLight;
#ifdef VERTEX
uniform vec4 _Scale;
uniform mat4 _TerrainEngineBendTree;
uniform vec4 _SquashPlaneNormal;
uniform float _SquashAmount;
void main()
{
    vec4 pos = vec4(gl_Vertex.xyz * _Scale.xyz, 1.0);
    pos.xyz = mix(pos.xyz, (_TerrainEngineBendTree * pos).xyz, clamp(pos.y * 0.3, 0.0, 1.0));
    float d = dot(_SquashPlaneNormal.xyz, pos.xyz) + _SquashPlaneNormal.w;
    pos.xyz -= _SquashPlaneNormal.xyz * d * (1.0 - _SquashAmount);
    gl_Position = gl_ModelViewProjectionMatrix * pos;
    treeLight = 0.55 + 0.45 * max(normalize(gl_Normal).y, 0.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() { gl_FragColor = vec4(_Color.rgb * treeLight, 1.0); }
#endif
" } }
    }
  }
  Dependency "BillboardShader" = "Hidden/TerrainEngine/Tree Imposter"
}
