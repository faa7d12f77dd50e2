// GUI settings binding file: its one call registers directly.

#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"

static float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0F;
}

void ExportGUISkinBindings()
{
    RegisterSingleInternalCall("NerinEngine.GUISettings::Internal_GetCursorFlashSpeed",
                               reinterpret_cast<const void*>(&GUISettings_CUSTOM_Internal_GetCursorFlashSpeed));
}
