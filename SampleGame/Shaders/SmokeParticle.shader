Shader "Particles/Smoke Puff" {
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "true" }
    Pass {
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      Cull Off ZWrite Off
      Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 puffUV;
varying vec4 puffColor;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    puffUV = gl_MultiTexCoord0.xy;
    puffColor = gl_Color;
}
#endif
#ifdef FRAGMENT
varying vec2 puffUV;
varying vec4 puffColor;
void main()
{
    vec2 d = puffUV * 2.0 - 1.0;
    float soft = clamp(1.0 - dot(d, d), 0.0, 1.0);
    gl_FragColor = vec4(puffColor.rgb, puffColor.a * soft * soft);
}
#endif
" } }
    }
  }
}
