#pragma once
// Engine messages: the fixed set of named notifications engine code sends to objects. Each message is one
// static MessageIdentifier constructed before main; InitializeMessageIdentifiers numbers them by byte-wise
// name order (IDs 0, 1, 2 ...); identifiers with option bit 1 are left out and keep -1.
// A message ID is a run-time number only; it is never stored.

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"

struct MonoObject;

// Parameter type codes of the data that travels with a message; a class ID (below 221) means a pointer to
// an object of that class.
enum MessageParameterType
{
    kMessageParamNone = 0,
    kMessageParamInt = 100000,
    kMessageParamBool = 100001,
    kMessageParamFloat = 100002,
    kMessageParamScriptObject = 100003,
    kMessageParamCollision = 100004,
    kMessageParamVector3 = 100005,
    kMessageParamRootMotion = 100006,
    kMessageParamCollision2D = 100007
};

struct MessageIdentifier
{
    enum Options
    {
        // Delivered to a class's catch-all handler when it has no handler of its own (how scripts get it).
        kSendToScripts = 1 << 0,
        // Left out of the numbering: keeps ID -1 and can be neither registered nor sent.
        kLeftOutOfNumbering = 1 << 1,
        // Not delivered to a disabled script behaviour.
        kSkipWhenBehaviourDisabled = 1 << 2
    };

    const char* messageName;
    const char* scriptParamName;
    int messageID;
    int parameterClassId;
    int options;

    // Appends this identifier to the process-wide list; the ID stays -1 until numbering.
    MessageIdentifier(const char* name, int options = 0, int parameterType = 0, const char* scriptParameter = nullptr);
    // A copy that is not entered in the list.
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;

    typedef std::list<MessageIdentifier*, stl_allocator<MessageIdentifier*, kMemPermanentId>> RegisteredMessages;
    typedef std::map<std::string, MessageIdentifier> SortedMessages;

    // Every constructed identifier, in construction order.
    static RegisteredMessages& GetRegisteredMessages();
    // Frees the list (not the identifiers).
    static void Cleanup();
    // Copies of the identifiers whose "left out" option bit equals notNumbered, one per distinct name in
    // byte-wise name order; conflicting definitions of a name are logged and the first one stays.
    static SortedMessages GetSortedMessages(bool notNumbered);

private:
    MessageIdentifier() = default;
    friend class MessageHandler;
};

// The data handed to every handler: the type code, 8 bytes of value (int, bool, float or pointer) and the
// script object for type 100003.
struct MessageData
{
    int type = 0;
    union
    {
        int64_t raw;
        int intValue;
        bool boolValue;
        float floatValue;
        void* pointer;
    } data{};
    MonoObject* scriptData = nullptr;

    MessageData() { data.raw = 0; }

    void SetInt(int value) { data.raw = 0; data.intValue = value; type = kMessageParamInt; }
    void SetBool(bool value) { data.raw = 0; data.boolValue = value; type = kMessageParamBool; }
    void SetFloat(float value) { data.raw = 0; data.floatValue = value; type = kMessageParamFloat; }
    void SetPointer(void* value, int typeCode) { data.raw = 0; data.pointer = value; type = typeCode; }
    void SetScriptObject(MonoObject* object) { data.raw = 0; scriptData = object; type = kMessageParamScriptObject; }
};

// The engine's messages.
#define NERIN_MESSAGE_IDENTIFIERS(DO) \
    DO(kEnterTrigger) DO(kExitTrigger) DO(kStayTrigger) DO(kEnterContact) DO(kExitContact) DO(kStayContact) \
    DO(kCollision2DEnter) DO(kCollision2DExit) DO(kCollision2DStay) DO(kJointBreak) DO(kTransformChanged) \
    DO(kParticleCollisionEvent) DO(kDidModifyValidity) DO(kDidDeleteMesh) DO(kDidModifyBounds) \
    DO(kDidModifyMesh) DO(kDidModifyMeshBlendShapeCount) DO(kLayerChanged) DO(kDestroyedComponentNotification) \
    DO(kDidAddComponent) DO(kBecameVisible) DO(kBecameInvisible) DO(kOnWillRenderObject) DO(kPreCull) \
    DO(kPostRender) DO(kPreRender) DO(kControllerColliderHit) DO(kAnimatorMove) DO(kAnimatorMoveBuiltin) \
    DO(kAnimatorIK) DO(kForceRecreateCollider) DO(kShiftLightmapIndex) DO(kServerInitialized) \
    DO(kPlayerConnected) DO(kConnectedToServer) DO(kPlayerDisconnected) DO(kDisconnectedFromServer) \
    DO(kConnectionAttemptFailed) DO(kMasterServerConnectionAttemptFailed) DO(kDisconnectedFromMasterServer) \
    DO(kMasterServerEvent) DO(kLevelWasLoaded) DO(kPlayerPause) DO(kPlayerFocus) DO(kPlayerQuit) \
    DO(kTerrainChanged) DO(kSetLightmapIndex) DO(kDidModifyAnimatorController) DO(kDidModifyMotion) \
    DO(kDidVelocityChange) DO(kDidModifyAvatar)

#define NERIN_DECLARE_MESSAGE_IDENTIFIER(name) extern MessageIdentifier name;
NERIN_MESSAGE_IDENTIFIERS(NERIN_DECLARE_MESSAGE_IDENTIFIER)
#undef NERIN_DECLARE_MESSAGE_IDENTIFIER
