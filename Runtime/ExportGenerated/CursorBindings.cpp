// Cursor binding file. A null or destroyed texture restores the default cursor.

#include "PlatformDependent/Linux/PlayerPlatform/Cursors.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/CursorBindings.bindings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/Vector2.h"

static void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(ScriptingObjectPtr texture, const Vector2f& hotspot, int cursorMode)
{
    Cursors::SetCursor(ResolveBindingObject<Texture2D>(texture), hotspot, cursorMode);
}

NERIN_BINDING_FILE(CursorBindings)
