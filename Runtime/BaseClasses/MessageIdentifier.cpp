#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstring>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
MessageIdentifier::RegisteredMessages* gRegisteredMessageIdentifiers = nullptr;
}

MessageIdentifier::MessageIdentifier(const char* name, int options_, int parameterType, const char* scriptParameter)
    : messageName(name), scriptParamName(scriptParameter), messageID(-1), parameterClassId(parameterType), options(options_)
{
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    // Created on first use by the static identifiers, before main; its nodes live under "Permanent".
    if (gRegisteredMessageIdentifiers == nullptr)
        gRegisteredMessageIdentifiers = new RegisteredMessages();
    return *gRegisteredMessageIdentifiers;
}

void MessageIdentifier::Cleanup()
{
    delete gRegisteredMessageIdentifiers;
    gRegisteredMessageIdentifiers = nullptr;
}

static bool SameScriptParameter(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notNumbered)
{
    SortedMessages sorted;
    RegisteredMessages& all = GetRegisteredMessages();
    for (RegisteredMessages::iterator it = all.begin(); it != all.end(); ++it)
    {
        const MessageIdentifier& identifier = **it;
        bool leftOut = (identifier.options & kLeftOutOfNumbering) != 0;
        if (leftOut != notNumbered)
            continue;
        SortedMessages::iterator found = sorted.find(identifier.messageName);
        if (found == sorted.end())
        {
            sorted.insert(std::make_pair(std::string(identifier.messageName), identifier));
            continue;
        }
        const MessageIdentifier& first = found->second;
        if (first.parameterClassId != identifier.parameterClassId
            || !SameScriptParameter(first.scriptParamName, identifier.scriptParamName))
        {
            ErrorString(std::string("There are conflicting definitions of the message: ") + identifier.messageName
                        + ". The parameter of one message has to be the same across all definitions of that message.");
        }
        if (first.options != identifier.options)
            ErrorString(std::string("There are conflicting options of the message: ") + identifier.messageName);
    }
    return sorted;
}

MessageIdentifier kEnterTrigger("OnTriggerEnter", 1, 56, nullptr);
MessageIdentifier kExitTrigger("OnTriggerExit", 1, 56, nullptr);
MessageIdentifier kStayTrigger("OnTriggerStay", 1, 56, nullptr);
MessageIdentifier kEnterContact("OnCollisionEnter", 1, 100004, nullptr);
MessageIdentifier kExitContact("OnCollisionExit", 1, 100004, nullptr);
MessageIdentifier kStayContact("OnCollisionStay", 1, 100004, nullptr);
MessageIdentifier kCollision2DEnter("OnCollision2DEnter", 1, 100007, nullptr);
MessageIdentifier kCollision2DExit("OnCollision2DExit", 1, 100007, nullptr);
MessageIdentifier kCollision2DStay("OnCollision2DStay", 1, 100007, nullptr);
MessageIdentifier kJointBreak("OnJointBreak", 1, 100002, nullptr);
MessageIdentifier kTransformChanged("OnTransformChanged", 0, 100000, nullptr);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", 1, 1, nullptr);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", 0, 0, nullptr);
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, 0, nullptr);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0, 0, nullptr);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, 0, nullptr);
MessageIdentifier kDidModifyMeshBlendShapeCount("OnDidModifyMeshBlendShapeCount", 0, 0, nullptr);
MessageIdentifier kLayerChanged("OnLayersChanged", 0, 0, nullptr);
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", 2, 0, nullptr);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, 2, nullptr);
MessageIdentifier kBecameVisible("OnBecameVisible", 1, 0, nullptr);
MessageIdentifier kBecameInvisible("OnBecameInvisible", 1, 0, nullptr);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 5, 0, nullptr);
MessageIdentifier kPreCull("OnPreCull", 5, 0, nullptr);
MessageIdentifier kPostRender("OnPostRender", 5, 0, nullptr);
MessageIdentifier kPreRender("OnPreRender", 5, 0, nullptr);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", 1, 100003, nullptr);
MessageIdentifier kAnimatorMove("OnAnimatorMove", 5, 0, nullptr);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, 100006, nullptr);
MessageIdentifier kAnimatorIK("OnAnimatorIK", 5, 100000, nullptr);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0, nullptr);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", 1, 100000, nullptr);
MessageIdentifier kServerInitialized("OnServerInitialized", 1, 100000, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", 1, 100000, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", 1, 0, nullptr);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", 1, 100000, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", 1, 100000, "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", 1, 100000, "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer", 1, 100000, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, 100000, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", 1, 100000, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", 1, 100000, nullptr);
MessageIdentifier kPlayerPause("OnApplicationPause", 1, 100001, nullptr);
MessageIdentifier kPlayerFocus("OnApplicationFocus", 1, 100001, nullptr);
MessageIdentifier kPlayerQuit("OnApplicationQuit", 1, 0, nullptr);
MessageIdentifier kTerrainChanged("OnTerrainChanged", 1, 100000, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", 1, 100000, nullptr);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0, nullptr);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, 0, nullptr);
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 4, 100005, nullptr);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, 0, nullptr);
