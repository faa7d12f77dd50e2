#include "Runtime/Network/NetworkRPC.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/NetworkKit/StringCompressor.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr size_t kMaxStringBytes = BitstreamPacker::kMaxStringChars - 1;

void RPCError(Object* context, const std::string& text)
{
    ErrorStringObject(text, context);
}

// The managed NetworkViewID has the engine's layout: level prefix, ID, type.
static_assert(sizeof(NetworkViewID) == 12, "the managed struct's layout");

NetworkViewID FromManaged(const void* data)
{
    NetworkViewID id;
    std::memcpy(static_cast<void*>(&id), data, sizeof id);
    return id;
}

// Arguments of one unpacked call, bumped out of blocks of 1024 bytes (or the request when larger) and
// all freed together.
class ForwardLinearAllocator
{
public:
    ~ForwardLinearAllocator()
    {
        for (void* block : m_Blocks)
            NERIN_FREE(kMemSerializationTemp, block);
    }
    void* Allocate(size_t size)
    {
        size = (size + 15) & ~size_t(15);
        if (m_Used + size > m_Capacity)
        {
            m_Capacity = size > kBlockSize ? size : kBlockSize;
            m_Blocks.push_back(NERIN_MALLOC_ALIGNED(kMemSerializationTemp, m_Capacity, 16));
            m_Used = 0;
        }
        void* result = static_cast<char*>(m_Blocks.back()) + m_Used;
        m_Used += size;
        return result;
    }

private:
    static constexpr size_t kBlockSize = 1024;
    std::vector<void*> m_Blocks;
    size_t m_Used = 0;
    size_t m_Capacity = 0;
};

bool IsByteArrayType(MonoType* type)
{
    if (mono_type_get_type(type) != MONO_TYPE_SZARRAY)
        return false;
    MonoClass* arrayClass = mono_class_from_mono_type(type);
    return arrayClass && mono_class_get_element_class(arrayClass) == mono_get_byte_class();
}

std::string TypeName(MonoType* type)
{
    char* name = mono_type_get_name(type);
    std::string result = name ? name : "";
    mono_free(name);
    return result;
}

bool IsClass(MonoType* type, ScriptingClassPtr klass)
{
    return klass != nullptr && mono_class_from_mono_type(type) == klass;
}

// Whether calls carry a parameter of this declared type.
bool IsCarried(MonoType* declared, const CommonScriptingClasses& common)
{
    switch (mono_type_get_type(declared))
    {
        case MONO_TYPE_BOOLEAN: case MONO_TYPE_R4: case MONO_TYPE_I4: case MONO_TYPE_STRING:
            return true;
        case MONO_TYPE_SZARRAY:
            return IsByteArrayType(declared);
        case MONO_TYPE_VALUETYPE:
            return IsClass(declared, common.networkPlayer) || IsClass(declared, common.networkViewID) ||
                   IsClass(declared, common.vector3) || IsClass(declared, common.quaternion);
        default:
            return false;
    }
}

// Writes one argument of a carried type that matched the declaration.
void PackArgument(BitStream& payload, MonoType* declared, MonoObject* argument, const CommonScriptingClasses& common)
{
    BitstreamPacker packer(payload, false);
    switch (mono_type_get_type(declared))
    {
        case MONO_TYPE_BOOLEAN:
        {
            bool value = *static_cast<MonoBoolean*>(mono_object_unbox(argument)) != 0;
            packer.Serialize(value);
            return;
        }
        case MONO_TYPE_R4:
        {
            float value = *static_cast<float*>(mono_object_unbox(argument));
            packer.Serialize(value, 0.0f);
            return;
        }
        case MONO_TYPE_I4:
        {
            unsigned int value = *static_cast<uint32_t*>(mono_object_unbox(argument));
            packer.Serialize(value);
            return;
        }
        case MONO_TYPE_STRING:
            PackString(payload, reinterpret_cast<MonoString*>(argument));
            return;
        case MONO_TYPE_SZARRAY:
        {
            MonoArray* array = reinterpret_cast<MonoArray*>(argument);
            const uint32_t count = uint32_t(mono_array_length(array));
            payload.Write(count);
            payload.WriteBytes(mono_array_addr_with_size(array, 1, 0), count);
            return;
        }
        default:
            break;
    }
    void* data = mono_object_unbox(argument);
    if (IsClass(declared, common.networkPlayer))
    {
        unsigned int index = *static_cast<uint32_t*>(data);
        packer.Serialize(index);
    }
    else if (IsClass(declared, common.networkViewID))
    {
        NetworkViewID id = FromManaged(data);
        packer.Serialize(id);
    }
    else if (IsClass(declared, common.vector3))
    {
        Vector3f value;
        std::memcpy(static_cast<void*>(&value), data, sizeof(float) * 3);
        packer.Serialize(value, 0.0f);
    }
    else if (IsClass(declared, common.quaternion))
    {
        Quaternionf value;
        std::memcpy(static_cast<void*>(&value), data, sizeof(float) * 4);
        packer.Serialize(value, 0.0f);
    }
}

// Reads one declared parameter into storage; the pointer handed to the invocation is stored in *slot.
// False when the payload ends early or the type cannot be carried.
bool UnpackArgument(BitStream& payload, MonoType* declared, void** slot, ForwardLinearAllocator& storage,
                    const CommonScriptingClasses& common)
{
    BitstreamPacker packer(payload, true);
    switch (mono_type_get_type(declared))
    {
        case MONO_TYPE_BOOLEAN:
        {
            bool value = false;
            packer.Serialize(value);
            MonoBoolean* out = static_cast<MonoBoolean*>(storage.Allocate(sizeof(MonoBoolean)));
            *out = value ? 1 : 0;
            *slot = out;
            return packer.IsReadOK();
        }
        case MONO_TYPE_R4:
        {
            float* out = static_cast<float*>(storage.Allocate(sizeof(float)));
            *out = 0.0f;
            packer.Serialize(*out, 0.0f);
            *slot = out;
            return packer.IsReadOK();
        }
        case MONO_TYPE_I4:
        {
            unsigned int* out = static_cast<unsigned int*>(storage.Allocate(sizeof(unsigned int)));
            *out = 0;
            packer.Serialize(*out);
            *slot = out;
            return packer.IsReadOK();
        }
        case MONO_TYPE_STRING:
        {
            MonoString* string = nullptr;
            if (!UnpackString(payload, &string))
                return false;
            *slot = string;
            return true;
        }
        case MONO_TYPE_SZARRAY:
        {
            if (!IsByteArrayType(declared))
                return false;
            uint32_t count = 0;
            if (!payload.Read(count))
                return false;
            // The count comes from the peer: it must fit in what is left before anything is allocated.
            if (uint64_t(count) * 8 > payload.GetNumberOfUnreadBits())
                return false;
            MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), count);
            if (!array || !payload.ReadBytes(mono_array_addr_with_size(array, 1, 0), count))
                return false;
            *slot = array;
            return true;
        }
        case MONO_TYPE_VALUETYPE:
        {
            if (IsClass(declared, common.networkPlayer))
            {
                unsigned int* out = static_cast<unsigned int*>(storage.Allocate(sizeof(unsigned int)));
                *out = 0;
                packer.Serialize(*out);
                *slot = out;
                return packer.IsReadOK();
            }
            if (IsClass(declared, common.networkViewID))
            {
                NetworkViewID id;
                packer.Serialize(id);
                void* out = storage.Allocate(sizeof id);
                std::memcpy(out, static_cast<const void*>(&id), sizeof id);
                *slot = out;
                return packer.IsReadOK();
            }
            if (IsClass(declared, common.vector3))
            {
                Vector3f value(0, 0, 0);
                packer.Serialize(value, 0.0f);
                void* out = storage.Allocate(sizeof(float) * 3);
                std::memcpy(out, &value, sizeof(float) * 3);
                *slot = out;
                return packer.IsReadOK();
            }
            if (IsClass(declared, common.quaternion))
            {
                Quaternionf value(0, 0, 0, 1);
                packer.Serialize(value, 0.0f);
                void* out = storage.Allocate(sizeof(float) * 4);
                std::memcpy(out, &value, sizeof(float) * 4);
                *slot = out;
                return packer.IsReadOK();
            }
            return false;
        }
        default:
            return false;
    }
}

std::vector<MonoType*> ParametersOf(ScriptingMethodPtr method)
{
    std::vector<MonoType*> result;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (!signature)
        return result;
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        result.push_back(type);
    return result;
}

const char* MethodName(ScriptingMethodPtr method)
{
    return mono_method_get_name(method->monoMethod);
}
}

int FindRPCMethod(Nerin::Component& component, const char* name, ScriptingMethodPtr* method, Object* context)
{
    if (!component.IsDerivedFrom(ClassID(RiduRerereviz)))
    {
        RPCError(context, "RPC call failed because the observed object is not a script.");
        return -1;
    }
    RiduRerereviz& behaviour = static_cast<RiduRerereviz&>(component);
    if (ScriptingMethodPtr found = behaviour.FindMethod(name))
    {
        const ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager && scripting_method_has_attribute(found, const_cast<ScriptingManager*>(manager)->GetCommonClasses().rpc))
        {
            *method = found;
            return 1;
        }
        RPCError(context, Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration",
                                 name, behaviour.GetScriptClassName().c_str()));
        return -1;
    }
    if (behaviour.GetInstance() != nullptr)
        return 0;
    RPCError(context, Format("RPC call failed because the script couldn't be loaded. The function was '%s'.", name));
    return -1;
}

bool PackRPCParameters(Nerin::GameObject& object, const char* name, BitStream& payload, ScriptingArrayPtr arguments,
                       Object* context)
{
    bool written = false;
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (object.GetComponentClassIDAtIndex(i) != ClassID(RiduRerereviz))
            continue;
        RiduRerereviz& behaviour = static_cast<RiduRerereviz&>(object.GetComponentAtIndex(i));
        ScriptingMethodPtr method = nullptr;
        const int found = FindRPCMethod(behaviour, name, &method, context);
        if (found < 0)
            return false;
        if (found == 0)
            continue;
        if (!PackRPCParameters(behaviour, method, payload, arguments, context, !written))
            return false;
        written = true;
    }
    if (!written)
    {
        RPCError(context, Format("RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
                                 name, object.GetName()));
        return false;
    }
    return true;
}

bool PackRPCParameters(RiduRerereviz&, ScriptingMethodPtr method, BitStream& payload, ScriptingArrayPtr arguments,
                       Object* context, bool write)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    const std::vector<MonoType*> parameters = ParametersOf(method);
    const int n = arguments ? int(mono_array_length(arguments)) : 0;
    const int p = int(parameters.size());
    const char* methodName = MethodName(method);
    if (p != n && p != n + 1)
    {
        RPCError(context, Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. Expected %d but got %d parameters.",
                                 methodName, p, n));
        return false;
    }
    for (int i = 0; i < p; ++i)
    {
        MonoType* declared = parameters[size_t(i)];
        if (i >= n)
        {
            if (mono_type_get_type(declared) == MONO_TYPE_VALUETYPE && IsClass(declared, common.networkMessageInfo))
                return true;
            RPCError(context, Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC declaration. Expected %d but got %d parameters.",
                                     methodName, p, n));
            return false;
        }
        MonoObject* argument = mono_array_get(arguments, MonoObject*, i);
        if (argument == nullptr)
        {
            RPCError(context, Format("Sending RPC failed because '%s' parameter %d was null", methodName, i));
            return false;
        }
        MonoClass* argumentClass = mono_object_get_class(argument);
        MonoType* argumentType = mono_class_get_type(argumentClass);
        const int declaredKind = mono_type_get_type(declared);
        const bool valueType = declaredKind == MONO_TYPE_VALUETYPE;
        if (mono_type_get_type(argumentType) != declaredKind ||
            (valueType && mono_class_from_mono_type(declared) != argumentClass))
        {
            RPCError(context, Format("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected '%s' but got '%s'",
                                     methodName, i, TypeName(declared).c_str(), TypeName(argumentType).c_str()));
            return false;
        }
        if (!IsCarried(declared, common))
        {
            RPCError(context, Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i,
                                     TypeName(declared).c_str()));
            return false;
        }
        if (write)
            PackArgument(payload, declared, argument, common);
    }
    return true;
}

bool UnpackAndInvokeRPCMethod(Nerin::GameObject& object, const char* name, BitStream& payload,
                              const SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestampMs,
                              Object* context)
{
    const size_t start = payload.GetReadOffset();
    bool found = false;
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (object.GetComponentClassIDAtIndex(i) != ClassID(RiduRerereviz))
            continue;
        RiduRerereviz& behaviour = static_cast<RiduRerereviz&>(object.GetComponentAtIndex(i));
        ScriptingMethodPtr method = nullptr;
        const int result = FindRPCMethod(behaviour, name, &method, context);
        if (result < 0)
            return false;
        if (result == 0)
            continue;
        found = true;
        (void)payload.SetReadOffset(start);
        if (!UnpackAndInvokeRPCMethod(behaviour, method, payload, sender, viewID, timestampMs, context))
            return false;
    }
    if (!found)
    {
        RPCError(context, Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                                 name, object.GetName()));
        return false;
    }
    return true;
}

bool UnpackAndInvokeRPCMethod(RiduRerereviz& behaviour, ScriptingMethodPtr method, BitStream& payload,
                              const SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestampMs,
                              Object* context)
{
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return false;
    }
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    const std::vector<MonoType*> parameters = ParametersOf(method);
    ForwardLinearAllocator storage;
    void* smallSlots[16];
    std::vector<void*> largeSlots;
    void** slots = smallSlots;
    if (parameters.size() > 16)
    {
        largeSlots.resize(parameters.size());
        slots = largeSlots.data();
    }
    bool valid = true;
    for (size_t i = 0; i < parameters.size() && valid; ++i)
    {
        MonoType* declared = parameters[i];
        slots[i] = nullptr;
        if (mono_type_get_type(declared) == MONO_TYPE_VALUETYPE && IsClass(declared, common.networkMessageInfo))
        {
            NetworkMessageInfo* info = new (storage.Allocate(sizeof(NetworkMessageInfo))) NetworkMessageInfo();
            const NetworkManager* manager = GetNetworkManagerPtr();
            info->timestamp = double(timestampMs) / 1000.0;
            info->sender = manager ? manager->GetIndexFromSystemAddress(sender) : -1;
            info->viewID = viewID;
            slots[i] = info;
            continue;
        }
        valid = UnpackArgument(payload, declared, &slots[i], storage, common);
    }
    if (!valid)
    {
        RPCError(context, Format("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                                 MethodName(method), behaviour.GetScriptClassName().c_str()));
        return false;
    }
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method->monoMethod, behaviour.GetInstance(), slots, &exception);
    if (exception != nullptr)
    {
        LogException(exception, behaviour.GetInstanceID());
        return false;
    }
    behaviour.HandleCoroutineReturnValue(method, result);
    return true;
}

void PackString(BitStream& payload, ScriptingStringPtr string)
{
    std::string text = string ? MonoStringToCpp(string) : std::string();
    if (text.size() > kMaxStringBytes)
    {
        ErrorString("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
        text.resize(kMaxStringBytes);
    }
    StringCompressor::EncodeString(text.c_str(), BitstreamPacker::kMaxStringChars, payload);
}

bool UnpackString(BitStream& payload, ScriptingStringPtr* string)
{
    char buffer[BitstreamPacker::kMaxStringChars];
    *string = nullptr;
    if (!StringCompressor::DecodeString(buffer, sizeof buffer, payload))
        return false;
    *string = MonoStringNew(buffer);
    return true;
}
