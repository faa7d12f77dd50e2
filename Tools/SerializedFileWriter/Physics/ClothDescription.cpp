#include "Tools/SerializedFileWriter/Physics/ClothDescription.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/ClothRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

bool ParseClothProperty(const std::string& keyword, std::istringstream& words, SceneClothDescription& out, std::string& reason)
{
    if (keyword == "clothrenderer")
    {
        if (!out.rendererMaterial.empty())
            return reason = "a game object has one cloth renderer", true;
        std::string more;
        if (!(words >> out.rendererMaterial) || (words >> more))
            return reason = "clothrenderer names one material", true;
        return true;
    }
    if (keyword != "interactivecloth")
        return false;
    if (out.hasCloth)
        return reason = "a game object has one cloth", true;
    out.hasCloth = true;
    std::string setting;
    while (words >> setting)
    {
        if (setting == "attach")
        {
            std::string name;
            if (!(words >> name))
                return reason = "attach names a game object with a collider", true;
            out.attachedTo.push_back(name);
            continue;
        }
        float* value = setting == "density" ? &out.density : setting == "thickness" ? &out.thickness : setting == "friction" ? &out.friction :
                       setting == "bending" ? &out.bendingStiffness : setting == "stretching" ? &out.stretchingStiffness :
                       setting == "damping" ? &out.damping : nullptr;
        if (value == nullptr)
            return reason = "unknown cloth setting \"" + setting + "\"", true;
        if (!ReadDescriptionNumber(words, *value))
            return reason = "the cloth setting " + setting + " needs one finite number", true;
    }
    return true;
}

bool AddClothToFile(const std::vector<SceneObjectDescription>& scene, const std::vector<Object*>& sceneObjects,
                    const std::map<std::string, int>& materials, SerializedFileBuilder& file, std::string& error)
{
    for (const SceneObjectDescription& object : scene)
    {
        const SceneClothDescription& description = object.Part<SceneClothDescription>();
        if (!description.hasCloth && description.rendererMaterial.empty())
            continue;
        Nerin::GameObject* go = FindDescribedGameObject(sceneObjects, object.name);
        if (go == nullptr)
        {
            error = "the game object \"" + object.name + "\" has not been made";
            return false;
        }
        std::string reason;
        if (description.hasCloth)
        {
            MeshFilter* filter = static_cast<MeshFilter*>(go->QueryComponentImplementation(ClassID(MeshFilter)));
            if (filter == nullptr || filter->GetSharedMesh().GetInstanceID() == 0)
            {
                error = "the cloth of \"" + object.name + "\" needs a mesh filter with a mesh on its game object";
                return false;
            }
            Nerin::InteractiveCloth* cloth = static_cast<Nerin::InteractiveCloth*>(AddComponentUnchecked(*go, ClassID(InteractiveCloth), nullptr, &reason));
            if (cloth == nullptr)
            {
                error = "could not give \"" + object.name + "\" an InteractiveCloth: " + reason;
                return false;
            }
            cloth->SetMesh(filter->GetSharedMesh());
            cloth->SetDensity(description.density);
            cloth->SetThickness(description.thickness);
            cloth->SetFriction(description.friction);
            cloth->SetBendingStiffness(description.bendingStiffness);
            cloth->SetStretchingStiffness(description.stretchingStiffness);
            cloth->SetDamping(description.damping);
            for (const std::string& name : description.attachedTo)
            {
                Nerin::GameObject* holder = FindDescribedGameObject(sceneObjects, name);
                Collider* collider = holder != nullptr ? static_cast<Collider*>(holder->QueryComponentImplementation(ClassID(Collider))) : nullptr;
                if (collider == nullptr)
                {
                    error = "the cloth of \"" + object.name + "\" is attached to \"" + name + "\", which is not a game object with a collider";
                    return false;
                }
                Nerin::ClothAttachment attachment;
                attachment.m_Collider = PPtr<Collider>(collider);
                cloth->m_AttachedColliders.push_back(attachment);
            }
            if (file.AddObject(*cloth) == 0)
            {
                error = "could not add the cloth of \"" + object.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.rendererMaterial.empty())
            continue;
        std::map<std::string, int>::const_iterator found = materials.find(description.rendererMaterial);
        if (found == materials.end())
        {
            error = "the cloth renderer of \"" + object.name + "\" names \"" + description.rendererMaterial + "\", which is not a material of the description";
            return false;
        }
        ClothRenderer* renderer = static_cast<ClothRenderer*>(AddComponentUnchecked(*go, ClassID(ClothRenderer), nullptr, &reason));
        if (renderer == nullptr)
        {
            error = "could not give \"" + object.name + "\" a ClothRenderer: " + reason;
            return false;
        }
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(found->second), 0);
        if (file.AddObject(*renderer) == 0)
        {
            error = "could not add the cloth renderer of \"" + object.name + "\" to " + file.GetPathName();
            return false;
        }
    }
    return true;
}

namespace
{
bool ParseClothLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    ParseClothProperty(line.keyword, line.words, context.CurrentObject().Part<SceneClothDescription>(), reason);
    return reason.empty();
}

// Once the game objects and their colliders exist.
bool WriteCloth(SceneWriteContext& context, std::string& error)
{
    return AddClothToFile(context.scene, context.DescriptionSceneObjects(), context.assetIDs["material"], context.file, error);
}

const SceneAreaRegistration kClothArea({"cloth",
    {
        {kSceneGameObjectBlock, "interactivecloth", "[attach <game object>]... [<setting> <value>]...",
         "an interactive cloth over the game object's own mesh filter's mesh (placed in the world by its transform when the "
         "cloth is made), attached to the colliders of the game objects named (the vertices inside them hold on), with its "
         "defaults changed by the settings given: density, thickness, friction, bending, stretching, damping",
         ParseClothLine, "InteractiveCloth"},
        {kSceneGameObjectBlock, "clothrenderer", "<material>", "the cloth's renderer, drawing it with a material of the description",
         ParseClothLine, "ClothRenderer"},
    },
    {
        {SceneWritePhase::Level, 600, WriteCloth, nullptr},
    }});
}
