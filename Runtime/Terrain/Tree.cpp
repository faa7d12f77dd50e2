#include "Runtime/Terrain/Tree.h"

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Wind/WindZone.h"

NERIN_IMPLEMENT_CLASS(Tree, &Tree::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Tree)
INSTANTIATE_TEMPLATE_TRANSFER(Tree)

namespace
{
void TreeOnWillRenderObject(void* receiver, int, MessageData&) { static_cast<Tree*>(static_cast<Object*>(receiver))->OnWillRenderObject(); }
} // namespace

void Tree::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Tree), kOnWillRenderObject, &TreeOnWillRenderObject, kMessageParamNone);
}

void Tree::OnWillRenderObject()
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactTypeImplementation(ClassID(MeshRenderer)));
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    const Vector4f wind = WindManager::GetInstance().ComputeWindForce(bounds);
    static const Tintcraft::FastPropertyName s_Wind("_Wind");
    MaterialPropertyBlock& block = renderer->GetPropertyBlock();
    block.Clear();
    block.AddPropertyVector(s_Wind.index, wind);
}
