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
    std::vector<std::string> settings;
    for (std::string word; words >> word;)
        settings.push_back(word);
    for (size_t i = 0; i < settings.size();)
    {
        const std::string& setting = settings[i++];
        if (setting == "attach")
        {
            if (i == settings.size())
                return reason = "attach names a game object with a collider", true;
            SceneClothAttachment attachment;
            attachment.gameObject = settings[i++];
            for (; i < settings.size() && (settings[i] == "tearable" || settings[i] == "twoway"); ++i)
                (settings[i] == "tearable" ? attachment.tearable : attachment.twoWay) = true;
            out.attachedTo.push_back(attachment);
            continue;
        }
        Vector3f* vector = setting == "acceleration" ? &out.externalAcceleration : setting == "randomacceleration" ? &out.randomAcceleration : nullptr;
        if (vector != nullptr)
        {
            if (i + 3 > settings.size() || !ParseDescriptionNumber(settings[i], vector->x) || !ParseDescriptionNumber(settings[i + 1], vector->y) ||
                !ParseDescriptionNumber(settings[i + 2], vector->z))
                return reason = "the cloth setting " + setting + " needs three finite numbers (x y z)", true;
            i += 3;
            continue;
        }
        float* value = setting == "density" ? &out.density : setting == "thickness" ? &out.thickness : setting == "friction" ? &out.friction :
                       setting == "bending" ? &out.bendingStiffness : setting == "stretching" ? &out.stretchingStiffness :
                       setting == "damping" ? &out.damping : setting == "pressure" ? &out.pressure :
                       setting == "tearfactor" ? &out.tearFactor : setting == "attachmenttearfactor" ? &out.attachmentTearFactor : nullptr;
        if (value == nullptr)
            return reason = "unknown cloth setting \"" + setting + "\"", true;
        if (i == settings.size() || !ParseDescriptionNumber(settings[i++], *value))
            return reason = "the cloth setting " + setting + " needs one finite number", true;
        const bool mayBeNegative = value != &out.pressure && value != &out.tearFactor && value != &out.attachmentTearFactor;
        if (!mayBeNegative && *value < 0.0F)
            return reason = "the cloth setting " + setting + " needs a number of 0 or more", true;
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
            cloth->SetPressure(description.pressure);
            cloth->SetTearFactor(description.tearFactor);
            cloth->SetAttachmentTearFactor(description.attachmentTearFactor);
            cloth->SetExternalAcceleration(description.externalAcceleration);
            cloth->SetRandomAcceleration(description.randomAcceleration);
            for (const SceneClothAttachment& attached : description.attachedTo)
            {
                const std::string& name = attached.gameObject;
                Nerin::GameObject* holder = FindDescribedGameObject(sceneObjects, name);
                Collider* collider = holder != nullptr ? static_cast<Collider*>(holder->QueryComponentImplementation(ClassID(Collider))) : nullptr;
                if (collider == nullptr)
                {
                    error = "the cloth of \"" + object.name + "\" is attached to \"" + name + "\", which is not a game object with a collider";
                    return false;
                }
                Nerin::ClothAttachment attachment;
                attachment.m_Collider = PPtr<Collider>(collider);
                attachment.m_Tearable = attached.tearable;
                attachment.m_TwoWayInteraction = attached.twoWay;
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
        {kSceneGameObjectBlock, "interactivecloth", "[attach <game object> [tearable] [twoway]]... [<setting> <value>]...",
         "an interactive cloth over the game object's own mesh filter's mesh (placed in the world by its transform when the "
         "cloth is made), attached to the colliders of the game objects named (the vertices inside them hold on; tearable: "
         "the cloth may tear off that collider, twoway: it pulls the collider's body too), with its defaults changed by the "
         "settings given: density, thickness, friction, bending, stretching, damping, pressure (0 or more; above 0 the "
         "closed mesh holds that inner pressure), tearfactor (0 or more: 0, the default, keeps the cloth whole, above 0 it "
         "tears where stretched past 1 + that times its length) and attachmenttearfactor (0 or more, 0.5 by default: "
         "a tearable attachment lets go of a vertex drawn off its collider by more than that times the vertex's edges' "
         "length), and acceleration <x> <y> <z> and randomacceleration <x> <y> <z> (the "
         "constant acceleration on every vertex and the range of the random one added in each step, in m/s^2)",
         ParseClothLine, "InteractiveCloth"},
        {kSceneGameObjectBlock, "clothrenderer", "<material>", "the cloth's renderer, drawing it with a material of the description",
         ParseClothLine, "ClothRenderer"},
    },
    {
        {SceneWritePhase::Level, 600, WriteCloth, nullptr},
    }});
}
