#pragma once
// How the cameras library joins a program: its classes (Camera, LODGroup) go to the class registry before
// RegisterAllClasses; at graphics start-up it makes the render manager and the scene; it fills the
// player loop's scene, renderer, render and clear steps. Main thread.

// Hands Camera and LODGroup to the class registry; call once before RegisterAllClasses.
void AddCameraClassesToRegistry();
// Creates the render manager and the scene (they go with the Camera class's clean-up).
void InitializeCameraGraphics();
// Fills the player-loop steps: closing the previous frame's visibility, the renderers' update, rendering
// the cameras (off-screen ones first) and deleting the frame's one-frame renderers.
void InstallCameraPlayerLoopSteps();

// The render step's camera part: follows the screen's size, then visits the off-screen and on-screen cameras.
void RenderAllCameras();
