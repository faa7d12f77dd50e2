#pragma once
// Fills the capabilities record from the current OpenGL context: strings, limits and extensions, the
// platform's GPU IDs and video memory, then the workaround rules and the shader level. A context must be
// current and the entry points loaded.

struct GraphicsCaps;

void InitGraphicsCapsGL(GraphicsCaps& caps);
