#pragma once
// Installs the OpenGL device's program, texture-combiner, render-surface and texture-upload modules
// into its hooks and program creators. The start-up path calls it before creating the device; calling
// it again is harmless.

void InstallGfxDeviceGLModules();
