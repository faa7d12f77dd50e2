#pragma once
// The saved property values of a material: the floats, colours and textures (with tiling and offset)
// its author chose, by property name. Independent of any shader: it may hold names the current shader
// does not declare and lack declared ones. Colours are kept as authored, in gamma space; they are
// converted to the active colour space only when written into a property sheet. Maps are ordered by
// the signed name ID and hold each name once; reading a stored map keeps the first of two equal names.
// Main thread only.

#include <map>
#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture;
namespace Tintcraft { class PropertySheet; }

// A property name is stored as its text ("name", a string padded to 4 bytes) and interned on reading.
template<>
struct SerializeTraits<Tintcraft::FastPropertyName>
{
    typedef Tintcraft::FastPropertyName value_type;
    static const char* GetTypeString(const void* = nullptr) { return "FastPropertyName"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        std::string name;
        if constexpr (!TransferFunction::IsReading())
        {
            if (data.IsValid())
                name = data.GetName();
        }
        transfer.Transfer(name, "name");
        if constexpr (TransferFunction::IsReading())
            data.Init(name.c_str());
    }
};

class NerinPropertySheet
{
public:
    DECLARE_SERIALIZE(NerinPropertySheet)

    struct NerinTexEnv
    {
        DECLARE_SERIALIZE(NerinTexEnv)
        Vector2f m_Scale = Vector2f(1.0F, 1.0F);
        Vector2f m_Offset = Vector2f(0.0F, 0.0F);
        PPtr<Texture> m_Texture;
    };

    typedef std::map<Tintcraft::FastPropertyName, NerinTexEnv> TexEnvMap;
    typedef std::map<Tintcraft::FastPropertyName, float> FloatMap;
    typedef std::map<Tintcraft::FastPropertyName, ColorRGBAf> ColorMap;

    // Adds the other sheet's entries whose names this one lacks.
    void AddNewSerializedProps(const NerinPropertySheet& other);
    // Adds a property sheet's values (normally a shader's defaults) whose names this one lacks. The
    // auxiliary vectors of texture properties are not colours and are left out; texture entries take
    // the scale and offset of the environment's matrix and no texture.
    void AddNewTintcraftProps(const Tintcraft::PropertySheet& sheet);
    // Writes the saved values of the properties the sheet already defines into it (colours converted
    // to the active colour space where the sheet tags them); adds nothing.
    void AssignDefinedPropertiesTo(Tintcraft::PropertySheet& sheet) const;
    void Clear();

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// The texture the entry names, or null when it names none or no texture object.
Texture* ResolveSavedTexture(const NerinPropertySheet::NerinTexEnv& entry);

template<class TransferFunction>
void NerinPropertySheet::NerinTexEnv::Transfer(TransferFunction& transfer)
{
    // Tiling and offset carry an editor display flag in the stored layout.
    const TransferMetaFlags kScaleOffsetMetaFlag = TransferMetaFlags(0x200000);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale", kScaleOffsetMetaFlag);
    transfer.Transfer(m_Offset, "m_Offset", kScaleOffsetMetaFlag);
}

template<class TransferFunction>
void NerinPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_TexEnvs, "m_TexEnvs");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
}
