#include "Runtime/Camera/SceneRenderer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"

SceneRenderer* FindSceneRenderer(int instanceID, bool load)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr && load)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Renderer)))
        return nullptr;
    return dynamic_cast<SceneRenderer*>(object);
}

namespace
{
    List<SceneRenderer>& RenderersToUpdate()
    {
        static List<SceneRenderer> s_List;
        return s_List;
    }
}

void SceneRenderer::UpdateManagerState(bool needsUpdate)
{
    List<SceneRenderer>& list = RenderersToUpdate();
    if (needsUpdate && !m_RenderersListNode.IsInList())
        m_RenderersListNode.InsertBefore(list.begin());
    else if (!needsUpdate)
        m_RenderersListNode.RemoveFromList();
}

void SceneRenderer::UpdateAllRenderersInternal()
{
    // Renderers linked during the pass go to the front, behind the walk, and wait for the next pass.
    List<SceneRenderer>& list = RenderersToUpdate();
    for (ListNode<SceneRenderer>* node = list.begin(); node != list.end();)
    {
        ListNode<SceneRenderer>* next = node->GetNext();
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
        node = next;
    }
}

size_t SceneRenderer::GetUpdateListLength()
{
    size_t count = 0;
    List<SceneRenderer>& list = RenderersToUpdate();
    for (ListNode<SceneRenderer>* node = list.begin(); node != list.end(); node = node->GetNext())
        ++count;
    return count;
}
