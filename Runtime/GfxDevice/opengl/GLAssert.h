#pragma once
// The OpenGL error check of Debug builds: GL_CHK(call) makes the call, then reads the context's pending
// errors and logs each one with the text of the call, its file and line ("OpenGL error 0x0500
// (GL_INVALID_ENUM) after glTexParameteri(...) at file:line"), so a failing call is named where it
// happens rather than found later by whoever reads glGetError next. GLAssert() checks without a call.
// Release builds make the call alone. Internal to the OpenGL device.

#include "PlatformDependent/Linux/GLContext/NerinGL.h"

// Reads the pending errors (at most 10, as a lost context may never clear them) and logs each against
// `call`; returns the first one, or GL_NO_ERROR.
GLenum GLCheckErrors(const char* call, const char* file, int line);
const char* GLErrorName(GLenum error);

#if !defined(NDEBUG)
#define GL_CHK(call) \
    do \
    { \
        call; \
        GLCheckErrors(#call, __FILE__, __LINE__); \
    } while (0)
#define GLAssert() GLCheckErrors(nullptr, __FILE__, __LINE__)
#else
#define GL_CHK(call) call
#define GLAssert() ((void)0)
#endif
