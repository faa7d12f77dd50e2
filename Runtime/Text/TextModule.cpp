#include "Runtime/Text/TextModule.h"

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator2.h"

namespace
{
void AddTextClasses()
{
    AddImplementedClass(ClassID(Font), &Font::RegisterClass, &RegisterClass_Font);
    AddImplementedClass(ClassID(TextMesh), &TextMesh::RegisterClass, &RegisterClass_TextMesh);
}

template<class T>
std::vector<T*> AllObjectsOf()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(T::GetClassIDStatic(), &objects);
    std::vector<T*> typed;
    typed.reserve(objects.size());
    for (Object* object : objects)
        typed.push_back(static_cast<T*>(object));
    return typed;
}

const PlayerLoopStepBinding kLoopSteps[] = {
    {PlayerLoopAction::TextMeshGarbageCollect, &TextMeshGenerator2::GarbageCollect},
    {PlayerLoopAction::FontFrameCount, [] { ++Font::s_FrameCount; }},
};

const EngineEventBinding kEvents[] = {
    {EngineEvent::FlushTextMeshes, [](const EngineEventArgs&) { TextMeshGenerator2::Flush(); }},
    // The device was made again: glyphs cached in font textures are gone.
    {EngineEvent::ResetFontTextures, [](const EngineEventArgs&) {
         for (Font* font : AllObjectsOf<Font>())
             font->ResetCachedTexture();
     }},
    {EngineEvent::AwakeTextMeshes, [](const EngineEventArgs&) {
         for (TextMesh* textMesh : AllObjectsOf<TextMesh>())
             textMesh->AwakeFromLoad(kDefaultAwakeFromLoad);
     }},
};
} // namespace

const EngineModule kTextModule = {
    .name = "Text",
    .addClasses = &AddTextClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
