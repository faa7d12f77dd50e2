#include "Runtime/GfxDevice/opengl/GLAssert.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char* GLErrorName(GLenum error)
{
    switch (error)
    {
        case GL_NO_ERROR: return "GL_NO_ERROR";
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION_EXT: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "unknown error";
    }
}

GLenum GLCheckErrors(const char* call, const char* file, int line)
{
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < 10; ++i)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = error;
        if (call != nullptr)
            ErrorString(Format("OpenGL error 0x%04X (%s) after %s at %s:%d", error, GLErrorName(error), call, file, line));
        else
            ErrorString(Format("OpenGL error 0x%04X (%s) at %s:%d", error, GLErrorName(error), file, line));
    }
    return first;
}
