#pragma once
// The default resources file the player ships with: the built-in assets whose classes this build has,
// each under its local file ID of the built-in resource table. Later subsystems add theirs (fonts,
// meshes, materials, shaders, the GUI skin and its textures) as their classes arrive.
//   60, 67       Shader "Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated"  the soft-shadow blurs
//                                  of ShadowShaders.h
//   66           Shader "Hidden/BlitCopy"  the stretch of an off-screen frame onto the window: its
//                                  texture as it is, no depth test or write, no culling
//   9002         Shader "Hidden/Internal-GUITexture"  the textured screen quads of GUI textures and the
//                                  cursor (GUITextureShader.h)
//   9000, 9001, 9003  Shader "Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText",
//                                  "Hidden/Internal-GUITextureBlit"  the immediate-mode GUI's clipped
//                                  quads, text and blits (GUIStyleShaders.h)
//   105, 102     Shader "Hidden/Internal-Halo", "Hidden/Internal-Flare"  the halos and lens flares
//                                  (EffectShaders.h)
//   61, 62       Shader "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture"  the replacement
//                                  shaders of the cameras' depth and depth-normals textures
//   10001        Texture2D "Soft"  the spot-light cookie: 64 x 64 alpha, 1 at the centre falling smoothly to
//                                  0 at the rim of the inscribed circle, mip-mapped, clamped
//   10100-10103  the built-in default font "Arial.ttf" (BuiltinFont.h)
//   10202        Mesh "Cube"       the primitive meshes of PrimitiveMeshes.h
//   10206-10210  Mesh "Cylinder", "Sphere", "Capsule", "Plane", "Quad"
//   11000        RiduRerereviz "GameSkin/GameSkin.guiskin"  the game skin of the engine's GUISkin script
//   11001-11026  Texture2D         its textures "GameSkin/box.png" and the rest (GameSkin.h)
//   11998-12001  MonoScript        "DeveloperConsole", "UserAuthorizationDialog", "Terrain", "GUISkin" of
//                                  the engine's assembly

#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;

// Makes the assets and adds them to the file; the objects made are appended to `made` (the caller
// destroys them after writing). False with a message when one cannot be made.
bool AddBuiltinResources(SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error);

// The cookie's value at pixel (x, y) of a size x size image, 0 to 255.
int SoftCookieValue(int x, int y, int size);
