#pragma once
// The typed inputs of a procedural material as they are stored: one input with its value, limits,
// flags, the outputs it alters and its enumeration items. A value is four floats and a texture
// reference; which of them matter depends on the input's kit type.

#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Hash128.h"

class Texture2D;

struct SubstanceValue
{
    DECLARE_SERIALIZE(SubstanceValue)
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

};

struct SubstanceEnumItem
{
    DECLARE_SERIALIZE_NO_PPTR(SubstanceEnumItem)
    int32_t value = 0;
    std::string text;
};

struct SubstanceInput
{
    DECLARE_SERIALIZE(SubstanceInput)
    enum Flags : uint32_t
    {
        InputFlag_NoHint = 0x1,
        InputFlag_Modified = 0x2,
        InputFlag_Cached = 0x4,
        InputFlag_Dirty = 0x8,
        InputFlag_Clamp = 0x10,
    };
    // Engine types with a meaning of their own; the others are handed to scripts unchanged.
    enum { kEngineTypeEnum = 7, kEngineTypeTexture = 8 };
    // Kit types: 0..3 float1..float4, 4 integer, 5 image, 8..10 integer2..integer4.
    enum { kKitTypeImage = 5 };

    std::string name;
    std::string label;
    std::string group;
    int32_t type = 0;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0;
    uint32_t flags = InputFlag_Dirty;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;
    // The input's UID in the linker's namespace during one link; not stored.
    uint32_t linkerUID = 0;

    bool IsFlagSet(uint32_t flag) const { return (flags & flag) != 0; }
    void EnableFlag(uint32_t flag, bool enable = true) { flags = enable ? (flags | flag) : (flags & ~flag); }
    // The enumeration texts in item order.
    std::vector<std::string> GetEnumOptions() const;
};

// Number of components of a kit type: 1..4 for the float and integer types, 0 for images and unknown types.
int GetSubstanceKitTypeComponentCount(int internalType);
bool IsSubstanceKitTypeInteger(int internalType);
// "$outputsize" and "$randomseed": the inputs a material may fix in its linked data.
inline bool IsSubstanceSizeOrSeedInput(const std::string& name) { return name == "$outputsize" || name == "$randomseed"; }

template <class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template <class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
    transfer.Align();
}

template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(value, "value");
        return;
    }
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(label, "label");
    transfer.Align();
    transfer.Transfer(group, "group");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // Every input is pushed at the first generation; the scripts' cache marks do not survive a load.
    if constexpr (TransferFunction::IsReading())
        flags = (flags & ~uint32_t(InputFlag_Cached)) | InputFlag_Dirty;
}

// Hash128 is stored as sixteen bytes in index order.
namespace SerializeDetail
{
    inline const char* NameHash128() { return "Hash128"; }
}
template <> struct SerializeTraits<Hash128>
{
    typedef Hash128 value_type;
    static const char* GetTypeString(const void* = nullptr) { return SerializeDetail::NameHash128(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> static void Transfer(Hash128& hash, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash.bytes[i], kNames[i]);
    }
};
