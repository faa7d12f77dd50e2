#include "Runtime/Serialize/StdConverters.h"

#include <cstdint>

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

template<class From, class To>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    SafeBinaryRead reader;
    reader.Init(transfer);
    // A stored bool is taken as its byte, so that a byte other than 0 and 1 passes on unchanged.
    typedef typename std::conditional<std::is_same<From, bool>::value, uint8_t, From>::type Stored;
    Stored value{};
    reader.TransferWithTypeString(value, transfer.GetActiveFieldName(), SerializeTraits<From>::GetTypeString());
    reader.GetCachedReader().End();
    // One report per object: the parent shares the failure of its converter's reader.
    if (reader.GetCachedReader().IsOutOfBounds())
        transfer.GetCachedReader().SetOutOfBounds();
    To converted;
    if constexpr (std::is_same<To, bool>::value)
        converted = value != Stored(0);
    else
        converted = static_cast<To>(value);
    *static_cast<To*>(data) = converted;
    return true;
}

namespace
{
    const char* const kTypeNameConversions[][2] = {
        { "PPtr<TransformComponent>", "PPtr<Transform>" },
        { "PPtr<FileTexture>", "PPtr<Texture2D>" },
        { "PPtr<FileTexture>", "PPtr<Texture>" },
        { "PPtr<Animation>", "PPtr<AnimationClip>" },
        { "PPtr<GOComponent>", "PPtr<Component>" },
        { "PPtr<Script>", "PPtr<TextAsset>" },
        { "UniqueIdentifier", "GUID" },
        { "Vector3f", "Vector2f" },
        { "Vector3f", "Vector4f" },
        { "vector_set", "set" },
        { "vector_map", "map" },
        { "map", "vector" },
        { "set", "vector" },
        { "list", "vector" },
        { "deque", "vector" },
        { "dynamic_array", "vector" },
        { "TypelessData", "dynamic_array" },
        { "tricky_vector", "vector" },
        { "PPtr<DataTemplate>", "PPtr<Prefab>" },
        { "PPtr<EditorExtension>", "PPtr<Object>" },
        { "GUIStyle", "vector" },
        { "Generic Mono", "GUIStyle" },
        { "Generic Mono", "RectOffset" },
        { "Generic Mono", "GUIStyleState" },
        { "PPtr<$Texture2D>", "PPtr<Texture2D>" },
        { "PPtr<$Font>", "PPtr<Font>" },
        { "PPtr<AvatarBodyMask>", "PPtr<AvatarMask>" },
        { "AvatarSkeletonMaskElement", "TransformMaskElement" },
    };
    static_assert(sizeof(kTypeNameConversions) / sizeof(kTypeNameConversions[0]) == 28, "28 standard type-name conversions");

    template<class From, class To>
    void Register()
    {
        SafeBinaryRead::RegisterConverter(SerializeTraits<From>::GetTypeString(), SerializeTraits<To>::GetTypeString(), &StdTemplateConversionFunction<From, To>);
    }

    template<class From, class... To>
    void RegisterFromOne()
    {
        (Register<From, To>(), ...);
    }

    // Stored type first, then the requested type, each in this order.
    template<class... T>
    void RegisterAllIntegerPairs()
    {
        (RegisterFromOne<T, uint64_t, int32_t, uint32_t, uint16_t, int16_t, uint8_t, int8_t, char, bool>(), ...);
    }
}

void InitializeStdConverters()
{
    for (const auto& pair : kTypeNameConversions)
        RegisterAllowTypeNameConversion(pair[0], pair[1]);
    Register<float, double>();
    Register<double, float>();
    Register<int32_t, float>();
    RegisterAllIntegerPairs<uint64_t, int32_t, uint32_t, uint16_t, int16_t, uint8_t, int8_t, char, bool>();
}

void CleanupStdConverters()
{
    ClearTypeNameConversion();
    SafeBinaryRead::CleanupConverterTable();
}
