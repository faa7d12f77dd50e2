#pragma once
// The cameras library's module record: its classes (Camera, LODGroup); at graphics start-up it makes the
// render manager and the scene; it fills the player loop's scene, renderer and clear steps and renders
// the cameras in the player's render step. Main thread.

struct EngineModule;
extern const EngineModule kCameraModule;

// Hands Camera and LODGroup to the class registry (the module's addClasses).
void AddCameraClassesToRegistry();

// Creates the render manager and the scene (they go with the Camera class's clean-up).
void InitializeCameraGraphics();
// The render step's camera part: follows the screen's size, then visits the off-screen and on-screen
// cameras.
void RenderAllCameras();
