Shader "Test/Everything" {
Properties {
  _Color ("Main Color", Color) = (1,0.5,0.25,1)
  _Vec ("Vec", Vector) = (1,2,3)
  _FVec ("FVec", Float) = (4,5,6,7)
  _F ("F", Float) = 0.5
  [HideInInspector] [Other] _R ("R", Range(0.01, 1)) = 2
  _MainTex ("Base (RGB)", 2D) = "white" { TexGen EyeLinear Matrix [_TexMat] Cube LightmapMode }
  [hideininspector] _Cube ("Cube", Cube) = "" {}
}
Category {
  Cull Off
  Tags { "Queue" = "Transparent" RenderType = Opaque }
  SubShader {
    LOD 200.9
    Tags { "Queue" = "Geometry" "IgnoreProjector" = "True" }
    Pass {
      Name "base"
      Tags { LightMode = Vertex Queue = Other }
      ZTest Greater ZWrite Off AlphaTest GEqual [_Cutoff] AlphaToMask On
      Blend SrcAlpha OneMinusSrcAlpha, One Zero
      BlendOp RevSub, Max
      ColorMask RGB
      Color (1,0,0)
      Lighting On SeparateSpecular On
      ColorMaterial AmbientAndDiffuse
      Material { Ambient (0.1,0.2,0.3,0.4) Diffuse [_Color] Specular (1,1,1) Emission ([_E],0,0,1) Shininess [_Shininess] }
      Fog { Color (0,0,0,0) Mode Linear Density 0.5 Range 10, [_FogEnd] }
      Stencil { Ref 2 ReadMask 256 WriteMask 255.9 Comp Equal Pass Replace Fail Zero ZFail IncrSat
                CompFront Less PassFront DecrSat FailFront Invert ZFailFront IncrWrap
                CompBack Greater PassBack DecrWrap FailBack Keep ZFailBack Replace }
      Offset -1, -2
      BindChannels { Bind "vertex", vertex Bind "Normal", normal Bind "texcoord1", texcoord0 }
      SetTexture [_MainTex] { ConstantColor (0,1,0,1) Combine Texture * Primary Double, Texture Matrix [_M] }
      SetTexture [_Other] { Combine Previous Lerp (Texture) Constant }
      SetTexture [_Third]
    }
    ZWrite Off
    Pass {
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SPOT" "MY_KEYWORD" }
          Bind "vertex" Vertex
          Bind "tangent" ATTR14
          Vector 0 [_A]
          Float 1 [_B]
          Matrix 4 [_C] 3
          ConstBuffer "CB" 64
          Vector 16 [_D] 3
          Matrix 0 [_E]
          BindCB "CB" 2
          SetBuffer 3 [_Buf]
          SetTexture 0 [_MainTex] 2D 1
          SetTexture 1 [_Bump] 2D
          SetTexture [_Cube] Cube
          "!!ARBvp1.0 first"
          "!!ARBvp1.0 second"
        }
        SubProgram "d3d9 " { Vector 0 [_Dropped] "dropped" }
        SubProgram { "unnamed" }
      }
      Program "fp" { SubProgram "opengl " { "!!ARBfp1.0" } }
    }
    GrabPass { "_GrabTex" Name "grab" Tags { "A" = "1" "A" = "2" } Tags { "A" = "3" "B" = "4" } }
    UsePass "Other/Shader/BASE"
  }
}
SubShader { Pass { } }
Fallback "First"
Fallback "Second", 1
Fallback Off
Dependency "BaseMap" = "Base/Shader"
CustomEditor "MyEditor"
}
