#pragma once
// The off-screen framebuffer that stands for the window while the player renders at a size other than
// the window's (full screen on a desktop-sized window at a smaller or larger resolution): a colour
// texture that the present stretches over the window, a 24-bit depth buffer and, with multisampling, a
// multisampled colour buffer with its own framebuffer that is resolved into the texture before the
// stretch. The records hold OpenGL names (0: not made). Framebuffers are not shared between contexts, so
// every call runs with the context current that made them. Main thread, with the device owned.

struct DownscaledFramebufferGL
{
    unsigned int offscreenFBO = 0;        // colour texture, and depth without multisampling
    unsigned int multisampleColorRB = 0;  // only with multisampling
    unsigned int multisampleFBO = 0;      // only with multisampling
    unsigned int depthRB = 0;             // multisampled when the colour is

    // The framebuffer the engine renders into: the multisampled one when there is one.
    unsigned int GetRenderFramebuffer() const { return multisampleFBO != 0 ? multisampleFBO : offscreenFBO; }
};

// Gives the texture linear filtering, clamped edges and width x height storage (sRGB when asked), and
// builds the framebuffers around it with `samples` samples (none below 2). The render framebuffer is
// left bound. False, with nothing left made, when the framebuffer is not complete.
bool CreateDownscaledFramebufferGL(unsigned int texture, int width, int height, int samples, bool sRGB, DownscaledFramebufferGL& out);
// Binds the window's framebuffer and deletes what the record names; the record is zeroed.
void DeleteDownscaledFramebufferGL(DownscaledFramebufferGL& framebuffer);
// With multisampling, resolves the rectangle (0, 0, width, height) into the colour texture; otherwise
// nothing.
void ResolveDownscaledFramebufferGL(const DownscaledFramebufferGL& framebuffer, int width, int height);
// Binds framebuffer `name` for drawing and reading (0: the window's).
void BindFramebufferGL(unsigned int name);
// Samples per pixel of the bound framebuffer (GL_SAMPLES); 0 without multisampling.
int GetBoundFramebufferSamplesGL();
