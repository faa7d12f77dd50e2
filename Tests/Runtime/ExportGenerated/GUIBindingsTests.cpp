// The GUI, GUI style and event bindings from C#, one script call per class, outside any OnGUI pass: the
// GUI state's own event is the current one (type 11), so controls neither click nor draw.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class GUIBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object);
    }
    template<class T>
    T* MakeAsset(const char* name)
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault));
        object->Reset();
        object->SetName(name);
        m_Ids.push_back(object->GetInstanceID());
        return object;
    }

    std::vector<int> m_Ids;
};
const char* const kGUINullReference = "NullReferenceException: ";
const char* const kGUIIndexOutOfRange = "IndexOutOfRangeException: Index was outside the bounds of the array.";
}

// First of this file: the permanent control IDs of a fresh process start at 1; outside OnGUI the
// control IDs come from the same counter.
TEST_F(GUIBindings, UtilityControlIDsFocusSkinAndFlags)
{
    LogCapture log;
    ExpectChecks(CallScriptString("GUIScripts", "UtilityCalls"),
                 {
                     { "permanent", "1,2,3" },
                     { "hotControl", "42" },
                     { "keyboardControl", "17" },
                     { "control id", "4" },
                     { "control id with rect", "5" },
                     { "depth", "0" },
                     { "mouseUsed", "True" },
                     // No input manager here: the flag reads false and setting it does nothing.
                     { "textFieldInput", "False" },
                     { "copy buffer", "True" },
                     { "skin", "none" },
                     { "same skin", "True" },
                     { "skin 1", "null" },
                     { "default skin", "True" },
                     { "cursor flash speed", "2" },
                 });
    EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
}

TEST_F(GUIBindings, ColoursFlagsTooltipsAndControls)
{
    ExpectChecks(CallScriptString("GUIScripts", "GUICalls"),
                 {
                     { "color", "RGBA(0.250, 0.500, 0.750, 1.000)" },
                     { "backgroundColor", "RGBA(1.000, 0.000, 0.000, 0.500)" },
                     { "contentColor", "RGBA(0.000, 1.000, 0.000, 0.250)" },
                     { "changed", "True" },
                     { "enabled", "False" },
                     { "depth", "7" },
                     { "tooltip unset", "null" },
                     { "tooltip", "hint" },
                     { "mouse tooltip", "hint" },
                     { "usePageScrollbars", "True" },
                     { "focused control", "[]" },
                     { "button", "False" },
                     { "toggle", "True" },
                     { "label null style", kGUINullReference },
                     { "button null style", kGUINullReference },
                     { "toggle null style", kGUINullReference },
                     { "blendMaterial", "read" },
                     { "blitMaterial", "read" },
                 });
    const OnGUIState& onGUI = GetGUIState().m_OnGUIState;
    EXPECT_FLOAT_EQ(1.0F, onGUI.m_Color.r);
    EXPECT_EQ(1, onGUI.m_Enabled);
}

TEST_F(GUIBindings, WindowsAndTheSecondModalWindow)
{
    LogCapture log;
    ExpectChecks(CallScriptString("GUIScripts", "WindowCalls"),
                 {
                     { "window", "(x:1.00, y:2.00, width:30.00, height:40.00)" },
                     { "window rect", "(x:1.00, y:2.00, width:30.00, height:40.00)" },
                     { "bounds", "(x:3.00, y:4.00, width:30.00, height:40.00)" },
                     { "modal", "(x:1.00, y:2.00, width:30.00, height:40.00)" },
                     { "hasModalWindow", "True" },
                     { "second modal", "(x:5.00, y:6.00, width:70.00, height:80.00)" },
                     { "null style", kGUINullReference },
                 });
    EXPECT_EQ(1, log.Count("You cannot show two modal windows at once"));
}

// Inside a GUI pass, as the GUI manager begins it: the screen is the bottom clip.
TEST_F(GUIBindings, ClipStackAndMatrix)
{
    GUIState& state = GetGUIState();
    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    ExpectChecks(CallScriptString("GUIScripts", "ClipCalls"),
                 {
                     { "enabled", "True" },
                     { "top rect", "(x:10.00, y:20.00, width:100.00, height:100.00)" },
                     { "clip point", "(5.0, 5.0)" },
                     { "unclip point", "(15.0, 25.0)" },
                     { "clip rect", "(x:5.00, y:5.00, width:1.00, height:1.00)" },
                     { "unclip rect", "(x:15.00, y:25.00, width:1.00, height:1.00)" },
                     { "matrix m00", "2" },
                 });
    state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
}

TEST_F(GUIBindings, StyleStateRecord)
{
    Texture2D* texture = MakeAsset<Texture2D>("look");
    ExpectChecks(CallScriptString("GUIScripts", "StyleStateCalls", { ObjectToScriptingObjectImpl(texture) }),
                 {
                     { "new background", "null" },
                     { "new textColor", "RGBA(0.000, 0.000, 0.000, 1.000)" },
                     { "textColor", "RGBA(0.500, 0.250, 1.000, 0.750)" },
                     { "background", "look" },
                     { "background after null", "null" },
                     { "without record", kGUINullReference },
                 });
}

TEST_F(GUIBindings, RectOffsetRecord)
{
    ExpectChecks(CallScriptString("GUIScripts", "RectOffsetCalls"),
                 {
                     { "new", "RectOffset (l:0 r:0 t:0 b:0)" },
                     { "fields", "RectOffset (l:1 r:2 t:3 b:4)" },
                     { "horizontal", "3" },
                     { "vertical", "7" },
                     { "add", "(x:9.00, y:17.00, width:33.00, height:47.00)" },
                     { "remove", "(x:11.00, y:23.00, width:27.00, height:33.00)" },
                     { "add then remove", "(x:10.00, y:20.00, width:30.00, height:40.00)" },
                     { "without record", kGUINullReference },
                 });
}

// A null address or an index outside the style's eight states or four offsets is refused before
// anything is written.
TEST_F(GUIBindings, StyleFieldsCopiesAndCheckedAddresses)
{
    Font* font = MakeAsset<Font>("style font");
    ExpectChecks(CallScriptString("GUIScripts", "StyleCalls", { ObjectToScriptingObjectImpl(font) }),
                 {
                     { "name", "mine" },
                     { "imagePosition", "TextOnly" },
                     { "alignment", "MiddleCenter" },
                     { "wordWrap", "True" },
                     { "clipping", "Clip" },
                     { "contentOffset", "(1.0, 2.0)" },
                     { "clipOffset", "(3.0, 4.0)" },
                     { "fixed", "50x60" },
                     { "stretch", "True,True" },
                     { "fontSize", "12" },
                     { "fontStyle", "Bold" },
                     { "richText", "True" },
                     { "font", "style font" },
                     { "padding", "RectOffset (l:1 r:2 t:3 b:4)" },
                     { "copy keeps", "RGBA(1.000, 0.000, 0.000, 1.000) 12" },
                     { "source name", "mine" },
                     { "source padding", "1" },
                     { "font after null", "null" },
                     { "assigned states", "0 0 0 0 1 0 0 0" },
                     { "assigned margin", "RectOffset (l:5 r:6 t:7 b:8)" },
                     { "border", "RectOffset (l:0 r:0 t:0 b:0)" },
                     { "overflow", "RectOffset (l:0 r:0 t:0 b:0)" },
                     { "state index 8", kGUIIndexOutOfRange },
                     { "state index -1", kGUIIndexOutOfRange },
                     { "state null address", kGUINullReference },
                     { "offset index 4", kGUIIndexOutOfRange },
                     { "offset index 4 assign", kGUIIndexOutOfRange },
                     { "offset null address", kGUINullReference },
                     { "after refused", "0 RectOffset (l:5 r:6 t:7 b:8)" },
                     { "measure null address", kGUINullReference },
                     { "copy of null", kGUINullReference },
                     { "without record", kGUINullReference },
                 });
}

TEST_F(GUIBindings, StyleMeasuresAndDraws)
{
    ExpectChecks(CallScriptString("GUIScripts", "StyleMeasureCalls"),
                 {
                     // Fixed sizes decide for empty content.
                     { "CalcSize", "(40.0, 20.0)" },
                     { "CalcHeight", "20" },
                     { "CalcMinMaxWidth", "40,40" },
                     { "lineHeight", "True" },
                     { "cursor pixel", "True" },
                     { "cursor index", "0" },
                     { "fit", "-1" },
                     { "flash offset", "True" },
                 });
}

TEST_F(GUIBindings, EventFieldsCopiesAndUse)
{
    ExpectChecks(CallScriptString("GUIScripts", "EventCalls"),
                 {
                     { "new type", "Ignore" },
                     { "new command", "[]" },
                     { "rawType", "MouseDown" },
                     { "mousePosition", "(3.0, 4.0)" },
                     { "delta", "(-1.0, 2.0)" },
                     { "button", "1" },
                     { "modifiers", "Shift, Alt" },
                     { "pressure", "0.5" },
                     { "clickCount", "2" },
                     { "character", "x" },
                     { "keyCode", "Space" },
                     { "commandName", "Copy" },
                     { "shift", "True" },
                     { "type for control", "MouseDown" },
                     { "copy name", "Paste" },
                     { "source name", "Copy" },
                     { "copy position", "(3.0, 4.0)" },
                     { "null name", "[]" },
                     { "used", "Used" },
                     { "used keeps", "1 (3.0, 4.0)" },
                     { "current", "True" },
                     { "copy of null", kGUINullReference },
                     { "set native null", kGUINullReference },
                     { "without record", kGUINullReference },
                     { "without record: type", kGUINullReference },
                     { "without record: set type", kGUINullReference },
                     { "without record: type for control", kGUINullReference },
                     { "without record: mousePosition", kGUINullReference },
                     { "without record: set delta", kGUINullReference },
                     { "without record: keyCode", kGUINullReference },
                     { "without record: Use", kGUINullReference },
                     { "init null ptr", kGUINullReference },
                     { "borrowed", "Paste" },
                 });
}
