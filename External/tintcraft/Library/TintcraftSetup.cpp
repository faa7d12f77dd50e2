#include "External/tintcraft/Library/TintcraftSetup.h"

#include <climits>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ParserContext.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderParser.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"

namespace Tintcraft
{
int g_GlobalMaximumShaderLOD = INT_MAX;
int g_GlobalFogMode = 0;

namespace
{
bool s_TintcraftInitialized = false;
}

void InitTintcraft()
{
    if (s_TintcraftInitialized)
        return;
    s_TintcraftInitialized = true;
    g_GlobalMaximumShaderLOD = INT_MAX;
    CreateRuntimeShaderGlobals();
}

void CleanupTintcraft()
{
    DestroyRuntimeShaderGlobals();
    CleanupFastPropertyNames();
    ClearShaderTagIDs();
    keywords::Cleanup();
    g_LastParsedShaderName.clear();
    g_StateStack.clear();
    g_StateStack.shrink_to_fit();
}
}  // namespace Tintcraft
