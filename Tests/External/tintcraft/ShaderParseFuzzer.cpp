// Any byte string must parse or fail with messages, never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShaderErrors errors;
    std::unique_ptr<Tintcraft::ParserShader> shader(
        Tintcraft::PreParseShader(reinterpret_cast<const char*>(data), size, kGfxRendererOpenGL, errors));
    if (!shader && !errors.HasErrors())
        __builtin_trap();  // a failed parse always says why
    return 0;
}
