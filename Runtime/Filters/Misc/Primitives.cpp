#include "Runtime/Filters/Misc/Primitives.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    struct PrimitiveInfo
    {
        const char* name;
        const char* collider;
        const char* mesh;
        // The collider is reset again once the mesh is set (its size follows the mesh).
        bool resetCollider;
        // A capsule collider of height 2.
        bool capsuleHeight;
    };

    const PrimitiveInfo kPrimitives[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx", false, false},
        {"Capsule", "CapsuleCollider", "New-Capsule.fbx", false, true},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", false, true},
        {"Cube", "BoxCollider", "Cube.fbx", true, false},
        {"Plane", "MeshCollider", "New-Plane.fbx", true, false},
        {"Quad", "MeshCollider", "Quad.fbx", true, false},
    };
    static_assert(sizeof(kPrimitives) / sizeof(kPrimitives[0]) == size_t(PrimitiveType::Count), "one row per primitive type");

    const PrimitiveInfo* Find(int type)
    {
        return unsigned(type) < unsigned(PrimitiveType::Count) ? &kPrimitives[type] : nullptr;
    }
}

const char* GetPrimitiveName(int type)
{
    const PrimitiveInfo* info = Find(type);
    return info != nullptr ? info->name : nullptr;
}

const char* GetPrimitiveMeshResourceName(int type)
{
    const PrimitiveInfo* info = Find(type);
    return info != nullptr ? info->mesh : nullptr;
}

Nerin::GameObject* CreatePrimitive(int type)
{
    const PrimitiveInfo* info = Find(type);
    if (info == nullptr)
        return nullptr;
    Nerin::GameObject* go = CreateGameObject(info->name, "MeshFilter", info->collider, "MeshRenderer", nullptr);
    if (go == nullptr)
        return nullptr;

    Mesh* mesh = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), info->mesh));
    if (MeshFilter* filter = static_cast<MeshFilter*>(go->QueryComponentImplementation(ClassID(MeshFilter))))
        filter->SetSharedMesh(PPtr<Mesh>(mesh));

    // The collider's own adjustments: a capsule's height (set through the physics classes when this
    // build has them) or a reset now that the mesh is there.
    if (info->resetCollider)
        if (Nerin::Component* collider = go->QueryComponentImplementation(ClassID(Collider)))
            SmartResetObject(*collider);

    if (Renderer* renderer = static_cast<Renderer*>(go->QueryComponentImplementation(ClassID(Renderer))))
    {
        if (renderer->GetMaterialCount() < 1)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(Nerin::Material::GetDefaultDiffuseMaterial()), 0);
    }
    return go;
}
