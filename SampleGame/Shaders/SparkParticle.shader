Shader "Particles/Spark" {
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "true" }
    Pass {
      Lighting Off
      Blend One One
      Cull Off ZWrite Off
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 sparkUV;
varying vec4 sparkColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    sparkUV = gl_MultiTexCoord0.xy;
    sparkColor = gl_Color;
}
#endif
#ifdef FRAGMENT
varying vec2 sparkUV;
varying vec4 sparkColor;
void main()
{
    // Bright along the streak's middle, fading to its edges and its tail.
    float across = 1.0 - abs(sparkUV.y * 2.0 - 1.0);
    gl_FragColor = sparkColor * (across * across * (1.0 - sparkUV.x * 0.7));
}
#endif
" } }
    }
  }
}
