// GUI settings binding file.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GUISkinBindings.bindings.h"

static float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0F;
}

NERIN_BINDING_FILE(GUISkinBindings)
