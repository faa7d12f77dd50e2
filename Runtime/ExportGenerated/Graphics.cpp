// Graphics binding file: its table, and the members of its classes defined by family in the files named
// after it: the occlusion areas and portals (here); render and quality settings (GraphicsSettingsBindings.cpp);
// shaders and the global shader state (GraphicsShaderBindings.cpp); textures, 2D textures, cube maps and 3D
// textures (GraphicsTextureBindings.cpp); mesh filters, meshes and skinned-mesh renderers
// (GraphicsMeshBindings.cpp); materials, renderers, projectors, lens flares, skyboxes and text meshes
// (GraphicsMaterialBindings.cpp); drawing, property blocks, light probes and lightmaps
// (GraphicsDrawBindings.cpp); the screen, render textures and movie textures (GraphicsScreenBindings.cpp);
// immediate-mode drawing (GraphicsGLBindings.cpp); GUI elements, GUI layers and fonts
// (GraphicsGUIBindings.cpp); and the legacy particles, trail and line renderers
// (GraphicsLegacyParticleBindings.cpp). Every instance member resolves `this` (a null or dead wrapper
// raises) after the argument checks of its own.

#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/Graphics.bindings.h"
#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"
#include "Runtime/ExportGenerated/GraphicsGLBindings.h"
#include "Runtime/ExportGenerated/GraphicsGUIBindings.h"
#include "Runtime/ExportGenerated/GraphicsLegacyParticleBindings.h"
#include "Runtime/ExportGenerated/GraphicsMaterialBindings.h"
#include "Runtime/ExportGenerated/GraphicsMeshBindings.h"
#include "Runtime/ExportGenerated/GraphicsScreenBindings.h"
#include "Runtime/ExportGenerated/GraphicsSettingsBindings.h"
#include "Runtime/ExportGenerated/GraphicsShaderBindings.h"
#include "Runtime/ExportGenerated/GraphicsTextureBindings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// ---------------------------------------------------------------------------------------------------------
// OcclusionArea, OcclusionPortal: an area's box is written as it stands (nothing is updated); a portal's
// state reaches the level's occlusion data.

static void OcclusionArea_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value)
{
    value = ResolveBindingObjectOrRaise<OcclusionArea>(self).GetCenter();
}

static void OcclusionArea_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value)
{
    ResolveBindingObjectOrRaise<OcclusionArea>(self).SetCenter(value);
}

static void OcclusionArea_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f& value)
{
    value = ResolveBindingObjectOrRaise<OcclusionArea>(self).GetSize();
}

static void OcclusionArea_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f& value)
{
    ResolveBindingObjectOrRaise<OcclusionArea>(self).SetSize(value);
}

static bool OcclusionPortal_Get_Custom_PropOpen(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<OcclusionPortal>(self).GetIsOpen();
}

static void OcclusionPortal_Set_Custom_PropOpen(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<OcclusionPortal>(self).SetIsOpen(value != 0);
}

NERIN_BINDING_FILE(Graphics)
