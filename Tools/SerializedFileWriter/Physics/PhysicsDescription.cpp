#include "Tools/SerializedFileWriter/Physics/PhysicsDescription.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
    bool ReadVector(std::istringstream& words, Vector3f& out)
    {
        return ReadDescriptionNumber(words, out.x) && ReadDescriptionNumber(words, out.y) && ReadDescriptionNumber(words, out.z);
    }

    bool ReadCombine(std::istringstream& words, int& out)
    {
        float value = 0.0F;
        if (!ReadDescriptionNumber(words, value) || value != std::floor(value) || value < 0.0F || value > 3.0F)
            return false;
        out = int(value);
        return true;
    }

    bool ParseCollider(SceneColliderDescription::Kind kind, std::istringstream& words, SceneColliderDescription& out, std::string& reason)
    {
        out.kind = kind;
        for (std::string setting; words >> setting;)
        {
            bool ok = true;
            if (setting == "center" && kind != SceneColliderDescription::Mesh)
                ok = ReadVector(words, out.center);
            else if (setting == "size" && kind == SceneColliderDescription::Box)
                ok = ReadVector(words, out.size);
            else if (setting == "radius" && kind != SceneColliderDescription::Box)
                ok = ReadDescriptionNumber(words, out.radius);
            else if (setting == "height" && kind == SceneColliderDescription::Capsule)
                ok = ReadDescriptionNumber(words, out.height);
            else if (setting == "direction" && kind == SceneColliderDescription::Capsule)
            {
                float direction = 0.0F;
                ok = ReadDescriptionNumber(words, direction) && (direction == 0.0F || direction == 1.0F || direction == 2.0F);
                out.direction = int(direction);
            }
            else if (setting == "trigger")
                out.trigger = true;
            else if (setting == "convex" && kind == SceneColliderDescription::Mesh)
                out.convex = true;
            else if (setting == "smooth" && kind == SceneColliderDescription::Mesh)
                out.smooth = true;
            else if (setting == "material")
                ok = bool(words >> out.material);
            else
            {
                reason = "unknown collider setting \"" + setting + "\"";
                return false;
            }
            if (!ok)
            {
                reason = "the collider setting " + setting + " has a malformed value";
                return false;
            }
        }
        return true;
    }

    // The rigid bodies written so far by their game objects' names, for hinges' connected bodies.
    std::map<std::string, int>& WrittenBodies()
    {
        static std::map<std::string, int> s_Bodies;
        return s_Bodies;
    }
} // namespace

PhysicsPropertyResult ParsePhysicsProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                           ScenePhysicsDescription& out, std::string& reason)
{
    if (keyword == "rigidbody")
    {
        if (out.hasRigidbody)
        {
            reason = "\"" + objectName + "\" has a rigid body already";
            return PhysicsPropertyResult::Refused;
        }
        out.hasRigidbody = true;
        for (std::string setting; words >> setting;)
        {
            float* value = setting == "mass" ? &out.mass : setting == "drag" ? &out.drag : setting == "angulardrag" ? &out.angularDrag : nullptr;
            if (value != nullptr)
            {
                if (!ReadDescriptionNumber(words, *value) || *value < 0.0F)
                {
                    reason = "rigidbody " + setting + " needs a number of at least 0";
                    return PhysicsPropertyResult::Refused;
                }
            }
            else if (setting == "kinematic")
                out.kinematic = true;
            else if (setting == "nogravity")
                out.useGravity = false;
            else
            {
                reason = "unknown rigidbody setting \"" + setting + "\"";
                return PhysicsPropertyResult::Refused;
            }
        }
        return PhysicsPropertyResult::Parsed;
    }
    if (keyword == "charactercontroller")
    {
        if (out.hasCharacterController)
        {
            reason = "\"" + objectName + "\" has a character controller already";
            return PhysicsPropertyResult::Refused;
        }
        out.hasCharacterController = true;
        SceneCharacterControllerDescription& controller = out.characterController;
        for (std::string setting; words >> setting;)
        {
            float* value = setting == "radius" ? &controller.radius : setting == "height" ? &controller.height
                         : setting == "slopelimit" ? &controller.slopeLimit : setting == "stepoffset" ? &controller.stepOffset : nullptr;
            bool ok = true;
            if (value != nullptr)
                ok = ReadDescriptionNumber(words, *value);
            else if (setting == "center")
                ok = ReadVector(words, controller.center);
            else
            {
                reason = "unknown character controller setting \"" + setting + "\"";
                return PhysicsPropertyResult::Refused;
            }
            if (!ok)
            {
                reason = "the character controller setting " + setting + " has a malformed value";
                return PhysicsPropertyResult::Refused;
            }
        }
        return PhysicsPropertyResult::Parsed;
    }
    if (keyword == "hingejoint")
    {
        SceneHingeDescription hinge;
        for (std::string setting; words >> setting;)
        {
            const bool ok = setting == "anchor" ? ReadVector(words, hinge.anchor)
                          : setting == "axis" ? ReadVector(words, hinge.axis)
                          : setting == "connected" ? bool(words >> hinge.connected)
                                                   : false;
            if (!ok)
            {
                reason = "hingejoint setting \"" + setting + "\" is unknown or has a malformed value";
                return PhysicsPropertyResult::Refused;
            }
        }
        out.hinges.push_back(hinge);
        return PhysicsPropertyResult::Parsed;
    }
    if (keyword == "wheelcollider")
    {
        if (!out.hasRigidbody)
        {
            reason = "the wheel of \"" + objectName + "\" needs a rigidbody line before it";
            return PhysicsPropertyResult::Refused;
        }
        SceneWheelDescription wheel;
        for (std::string setting; words >> setting;)
        {
            const bool ok = setting == "radius" ? ReadDescriptionNumber(words, wheel.radius) && wheel.radius > 0.0F
                          : setting == "suspension" ? ReadDescriptionNumber(words, wheel.suspensionDistance) && wheel.suspensionDistance >= 0.0F
                          : setting == "spring" ? ReadDescriptionNumber(words, wheel.spring) && ReadDescriptionNumber(words, wheel.damper)
                          : setting == "center" ? ReadVector(words, wheel.center)
                                                : false;
            if (!ok)
            {
                reason = "wheelcollider setting \"" + setting + "\" is unknown or has a malformed value";
                return PhysicsPropertyResult::Refused;
            }
        }
        out.wheels.push_back(wheel);
        return PhysicsPropertyResult::Parsed;
    }
    SceneColliderDescription::Kind kind;
    if (keyword == "boxcollider")
        kind = SceneColliderDescription::Box;
    else if (keyword == "spherecollider")
        kind = SceneColliderDescription::Sphere;
    else if (keyword == "capsulecollider")
        kind = SceneColliderDescription::Capsule;
    else if (keyword == "meshcollider")
        kind = SceneColliderDescription::Mesh;
    else
        return PhysicsPropertyResult::NotAPhysicsProperty;
    SceneColliderDescription collider;
    if (!ParseCollider(kind, words, collider, reason))
        return PhysicsPropertyResult::Refused;
    out.colliders.push_back(collider);
    return PhysicsPropertyResult::Parsed;
}

bool ParsePhysicMaterialProperty(const std::string& keyword, std::istringstream& words, ScenePhysicMaterialDescription& out,
                                 std::string& reason)
{
    std::string extra;
    bool ok;
    if (keyword == "dynamicfriction" || keyword == "staticfriction" || keyword == "bounciness" || keyword == "dynamicfriction2" ||
        keyword == "staticfriction2")
    {
        float& value = keyword == "dynamicfriction" ? out.dynamicFriction : keyword == "staticfriction" ? out.staticFriction
                     : keyword == "dynamicfriction2" ? out.dynamicFriction2 : keyword == "staticfriction2" ? out.staticFriction2 : out.bounciness;
        ok = ReadDescriptionNumber(words, value);
    }
    else if (keyword == "frictiondirection2")
    {
        if (!ReadVector(words, out.frictionDirection2) || (words >> extra))
        {
            reason = "frictiondirection2 needs three finite numbers";
            return false;
        }
        return true;
    }
    else if (keyword == "frictioncombine" || keyword == "bouncecombine")
        ok = ReadCombine(words, keyword == "frictioncombine" ? out.frictionCombine : out.bounceCombine);
    else
    {
        reason = "unknown physic material property \"" + keyword + "\"";
        return false;
    }
    if (!ok || (words >> extra))
    {
        reason = keyword == "frictioncombine" || keyword == "bouncecombine" ? keyword + " needs one of 0, 1, 2 and 3"
                                                                            : keyword + " needs one finite number";
        return false;
    }
    return true;
}

bool AddPhysicMaterialsToFile(const std::vector<ScenePhysicMaterialDescription>& materials, SerializedFileBuilder& file,
                              std::vector<Object*>& made, ScenePhysicMaterialIDs& ids, std::string& error)
{
    for (const ScenePhysicMaterialDescription& description : materials)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kObjectCreateDefault));
        if (material == nullptr)
        {
            error = "physic materials cannot be produced in this build";
            return false;
        }
        made.push_back(material);
        material->Reset();
        material->SetName(description.name.c_str());
        material->SetDynamicFriction(description.dynamicFriction);
        material->SetStaticFriction(description.staticFriction);
        material->SetBounciness(description.bounciness);
        material->SetFrictionCombine(description.frictionCombine);
        material->SetBounceCombine(description.bounceCombine);
        material->SetFrictionDirection2(description.frictionDirection2);
        material->SetDynamicFriction2(description.dynamicFriction2);
        material->SetStaticFriction2(description.staticFriction2);
        if (file.AddObject(*material) == 0)
        {
            error = "could not add the physic material \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
        ids[description.name] = material->GetInstanceID();
    }
    return true;
}

bool AddPhysicsToFile(Nerin::GameObject& go, const std::string& objectName, const ScenePhysicsDescription& description,
                      SerializedFileBuilder& file, const ScenePhysicMaterialIDs& materials, std::string& error)
{
    auto add = [&](int classID) -> Nerin::Component* {
        std::string reason;
        Nerin::Component* component = AddComponentUnchecked(go, classID, nullptr, &reason);
        if (component == nullptr)
            error = "could not give \"" + objectName + "\" a " + Object::ClassIDToString(classID) + ": " + reason;
        return component;
    };
    auto store = [&](Object& object, const char* what) {
        if (file.AddObject(object) != 0)
            return true;
        error = std::string("could not add the ") + what + " of \"" + objectName + "\" to " + file.GetPathName();
        return false;
    };
    if (description.hasRigidbody)
    {
        Rigidbody* body = static_cast<Rigidbody*>(add(ClassID(Rigidbody)));
        if (body == nullptr)
            return false;
        body->SetMass(description.mass);
        body->SetDrag(description.drag);
        body->SetAngularDrag(description.angularDrag);
        body->SetIsKinematic(description.kinematic);
        body->SetUseGravity(description.useGravity);
        if (!store(*body, "rigid body"))
            return false;
        WrittenBodies()[objectName] = body->GetInstanceID();
    }
    for (const SceneColliderDescription& settings : description.colliders)
    {
        PPtr<PhysicMaterial> material;
        if (!settings.material.empty())
        {
            ScenePhysicMaterialIDs::const_iterator found = materials.find(settings.material);
            if (found == materials.end())
            {
                error = "the physic material \"" + settings.material + "\" of \"" + objectName + "\" has not been made";
                return false;
            }
            material = PPtr<PhysicMaterial>(found->second);
        }
        Collider* collider = nullptr;
        switch (settings.kind)
        {
            case SceneColliderDescription::Box:
                if (BoxCollider* box = static_cast<BoxCollider*>(add(ClassID(BoxCollider))))
                {
                    box->SetSize(settings.size);
                    box->SetCenter(settings.center);
                    collider = box;
                }
                break;
            case SceneColliderDescription::Sphere:
                if (SphereCollider* sphere = static_cast<SphereCollider*>(add(ClassID(SphereCollider))))
                {
                    sphere->SetRadius(settings.radius);
                    sphere->SetCenter(settings.center);
                    collider = sphere;
                }
                break;
            case SceneColliderDescription::Capsule:
                if (CapsuleCollider* capsule = static_cast<CapsuleCollider*>(add(ClassID(CapsuleCollider))))
                {
                    capsule->SetRadius(settings.radius);
                    capsule->SetHeight(settings.height);
                    capsule->SetDirection(settings.direction);
                    capsule->SetCenter(settings.center);
                    collider = capsule;
                }
                break;
            case SceneColliderDescription::Mesh:
            {
                // The player takes a mesh collider's mesh from its reference alone: it is the mesh filter's.
                const MeshFilter* filter = static_cast<const MeshFilter*>(go.QueryComponentImplementation(ClassID(MeshFilter)));
                if (filter == nullptr || filter->GetSharedMesh().GetInstanceID() == 0)
                {
                    error = "the mesh collider of \"" + objectName + "\" takes the mesh of its game object's meshfilter line, and it has none";
                    return false;
                }
                if (MeshCollider* mesh = static_cast<MeshCollider*>(add(ClassID(MeshCollider))))
                {
                    mesh->SetSharedMesh(filter->GetSharedMesh());
                    mesh->SetConvex(settings.convex);
                    mesh->SetSmoothSphereCollisions(settings.smooth);
                    collider = mesh;
                }
                break;
            }
        }
        if (collider == nullptr)
            return false;
        collider->SetIsTrigger(settings.trigger);
        collider->SetMaterial(material);
        if (!store(*collider, "collider"))
            return false;
    }
    for (const SceneWheelDescription& settings : description.wheels)
    {
        WheelCollider* wheel = static_cast<WheelCollider*>(add(ClassID(WheelCollider)));
        if (wheel == nullptr)
            return false;
        wheel->SetCenter(settings.center);
        wheel->SetRadius(settings.radius);
        wheel->SetSuspensionDistance(settings.suspensionDistance);
        wheel->SetSuspensionSpring(JointSpring{settings.spring, settings.damper, 0.0F});
        if (!store(*wheel, "wheel collider"))
            return false;
    }
    if (description.hasCharacterController)
    {
        CharacterController* controller = static_cast<CharacterController*>(add(ClassID(CharacterController)));
        if (controller == nullptr)
            return false;
        const SceneCharacterControllerDescription& settings = description.characterController;
        controller->SetRadius(settings.radius);
        controller->SetHeight(settings.height);
        controller->SetSlopeLimit(settings.slopeLimit);
        controller->SetStepOffset(settings.stepOffset);
        controller->SetCenter(settings.center);
        if (!store(*controller, "character controller"))
            return false;
    }
    for (const SceneHingeDescription& settings : description.hinges)
    {
        PPtr<Rigidbody> connected;
        if (!settings.connected.empty())
        {
            const auto found = WrittenBodies().find(settings.connected);
            if (found == WrittenBodies().end())
            {
                error = "the hinge of \"" + objectName + "\" names \"" + settings.connected + "\", which has no rigid body written before it";
                return false;
            }
            connected = PPtr<Rigidbody>(found->second);
        }
        Nerin::HingeJoint* hinge = static_cast<Nerin::HingeJoint*>(add(ClassID(HingeJoint)));
        if (hinge == nullptr)
            return false;
        hinge->SetAnchor(settings.anchor);
        hinge->SetAxis(settings.axis);
        hinge->SetConnectedBody(connected);
        if (!store(*hinge, "hinge joint"))
            return false;
    }
    return true;
}

namespace
{
bool ParsePhysicsLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    ScenePhysicsDescription& physics = object.Part<ScenePhysicsDescription>();
    if (ParsePhysicsProperty(line.keyword, line.words, object.name, physics, reason) != PhysicsPropertyResult::Parsed)
        return false;
    const bool collider = line.keyword == "boxcollider" || line.keyword == "spherecollider" || line.keyword == "capsulecollider" ||
                          line.keyword == "meshcollider";
    if (collider && !physics.colliders.back().material.empty())
    {
        const std::string& material = physics.colliders.back().material;
        context.RequireName("physicmaterial", material, "the physic material \"" + material + "\" is not a physicmaterial of the description");
    }
    return true;
}

bool ParsePhysicMaterialBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName("physicmaterial", line.rest, reason))
        return false;
    context.assets.Part<ScenePhysicMaterialsDescription>().materials.emplace_back().name = line.rest;
    context.OpenBlock("physicmaterial");
    return true;
}

bool ParsePhysicMaterialLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParsePhysicMaterialProperty(line.keyword, line.words, context.assets.Part<ScenePhysicMaterialsDescription>().materials.back(), reason);
}

bool WritePhysicMaterials(SceneWriteContext& context, std::string& error)
{
    return AddPhysicMaterialsToFile(context.assets.Part<ScenePhysicMaterialsDescription>().materials, context.file, context.target.assets,
                                    context.assetIDs["physicmaterial"], error);
}

bool WritePhysics(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    return AddPhysicsToFile(go, description.name, description.Part<ScenePhysicsDescription>(), context.file, context.assetIDs["physicmaterial"],
                            error);
}

const SceneAreaRegistration kPhysicsArea({"physics",
    {
        {kSceneGameObjectBlock, "rigidbody", "[<setting> <value>]...",
         "a rigid body with its defaults, changed by the settings given: mass, drag, angulardrag, and the words kinematic "
         "and nogravity (no value)",
         ParsePhysicsLine, "Rigidbody"},
        {kSceneGameObjectBlock, "boxcollider", "[<setting> <values>]...",
         "a box collider (size 1 1 1, centre 0 0 0) with size <x> <y> <z>, center <x> <y> <z>. Each collider also takes "
         "the word trigger and material <name>, a physic material of the description; a game object may have several colliders",
         ParsePhysicsLine, "BoxCollider"},
        {kSceneGameObjectBlock, "spherecollider", "[<setting> <values>]...",
         "a sphere collider (radius 0.5) with radius <r>, center <x> <y> <z>, trigger and material <name>", ParsePhysicsLine, "SphereCollider"},
        {kSceneGameObjectBlock, "capsulecollider", "[<setting> <values>]...",
         "a capsule collider (radius 0.5, height 1, along Y) with radius <r>, height <h>, direction <0|1|2> (X, Y, Z), "
         "center <x> <y> <z>, trigger and material <name>",
         ParsePhysicsLine, "CapsuleCollider"},
        {kSceneGameObjectBlock, "meshcollider", "[<setting>]...",
         "a mesh collider on the mesh of the game object's meshfilter line, with the words convex (its convex hull, which "
         "may move with a rigid body) and smooth (smooth sphere collisions), trigger and material <name>",
         ParsePhysicsLine, "MeshCollider"},
        {kSceneGameObjectBlock, "charactercontroller", "[<setting> <values>]...",
         "a character controller (radius 0.5, height 2, slope limit 45, step offset 0.3) with radius <r>, height <h>, "
         "slopelimit <degrees>, stepoffset <s>, center <x> <y> <z>",
         ParsePhysicsLine, "CharacterController"},
        {kSceneGameObjectBlock, "hingejoint", "[<setting> <values>]...",
         "a hinge joint (anchor 0 0 0, axis 1 0 0, to the world) with anchor <x> <y> <z>, axis <x> <y> <z> and connected "
         "<name>: the rigid body of the game object of that name written last before this one; a game object may have "
         "several hinges",
         ParsePhysicsLine, "HingeJoint"},
        {kSceneGameObjectBlock, "wheelcollider", "[<setting> <values>]...",
         "a wheel collider (radius 1, suspension distance 0.1, spring 1 and damper 0, centre 0 0 0) with radius <r>, "
         "suspension <distance>, spring <spring> <damper> and center <x> <y> <z>; it needs a rigid body on its game object, "
         "and a game object may have several wheels",
         ParsePhysicsLine, "WheelCollider"},
        {kSceneTopLevel, "physicmaterial", "<name>", "a physic material for the colliders of the description", ParsePhysicMaterialBlock},
        {"physicmaterial", "dynamicfriction", "<value>", "default 0.4", ParsePhysicMaterialLine},
        {"physicmaterial", "staticfriction", "<value>", "default 0.4", ParsePhysicMaterialLine},
        {"physicmaterial", "bounciness", "<value>", "default 0", ParsePhysicMaterialLine},
        {"physicmaterial", "frictioncombine", "<0|1|2|3>", "0 average (default), 1 minimum, 2 multiply, 3 maximum", ParsePhysicMaterialLine},
        {"physicmaterial", "bouncecombine", "<0|1|2|3>", "as frictioncombine", ParsePhysicMaterialLine},
        {"physicmaterial", "frictiondirection2", "<x> <y> <z>",
         "default 0 0 0: the direction, in the collider's space, of the second friction; shorter than 0.1, no second friction",
         ParsePhysicMaterialLine},
        {"physicmaterial", "dynamicfriction2", "<value>", "default 0: the dynamic friction along frictiondirection2", ParsePhysicMaterialLine},
        {"physicmaterial", "staticfriction2", "<value>", "default 0: the static friction along frictiondirection2", ParsePhysicMaterialLine},
    },
    {
        {SceneWritePhase::Assets, 200, WritePhysicMaterials, nullptr},
        {SceneWritePhase::GameObject, 800, nullptr, WritePhysics},
    }});
}
