#include "Runtime/Shaders/NerinPropertySheet.h"

#include <set>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

Texture* ResolveSavedTexture(const NerinPropertySheet::NerinTexEnv& entry)
{
    // A damaged file may name an object of another class; it is reported once and counts as no texture.
    return CheckedReferenceTarget<Texture>(PPtr<Object>(entry.m_Texture.GetInstanceID()));
}

void NerinPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

void NerinPropertySheet::AddNewSerializedProps(const NerinPropertySheet& other)
{
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void NerinPropertySheet::AddNewTintcraftProps(const Tintcraft::PropertySheet& sheet)
{
    m_Floats.insert(sheet.GetFloatsMap().begin(), sheet.GetFloatsMap().end());

    std::set<const Vector4f*> auxiliary;
    for (const auto& texture : sheet.GetTexEnvsMap())
    {
        auxiliary.insert(texture.second.scaleOffsetValue);
        auxiliary.insert(texture.second.texelSizeValue);
    }
    for (const auto& vector : sheet.GetVectorMap())
    {
        if (auxiliary.count(&vector.second) != 0)
            continue;
        const Vector4f& v = vector.second;
        m_Colors.insert(std::make_pair(vector.first, ColorRGBAf(v.x, v.y, v.z, v.w)));
    }

    for (const auto& texture : sheet.GetTexEnvsMap())
    {
        if (m_TexEnvs.count(texture.first) != 0)
            continue;
        NerinTexEnv entry;
        if (const Tintcraft::TexEnv* env = texture.second.texEnv)
        {
            const float* m = env->GetMatrix().val;
            entry.m_Scale = Vector2f(m[0], m[5]);
            entry.m_Offset = Vector2f(m[12], m[13]);
        }
        m_TexEnvs.insert(std::make_pair(texture.first, entry));
    }
}

void NerinPropertySheet::AssignDefinedPropertiesTo(Tintcraft::PropertySheet& sheet) const
{
    // The sheet's maps only grow, so walking them while setting existing names is safe.
    for (const auto& value : sheet.GetFloatsMap())
    {
        FloatMap::const_iterator saved = m_Floats.find(value.first);
        if (saved != m_Floats.end())
            sheet.SetFloat(value.first, saved->second);
    }
    for (const auto& value : sheet.GetVectorMap())
    {
        ColorMap::const_iterator saved = m_Colors.find(value.first);
        if (saved == m_Colors.end())
            continue;
        const ColorRGBAf color = sheet.GetColorTag(value.first) ? GammaToActiveColorSpace(saved->second) : saved->second;
        sheet.SetVector(value.first, color.r, color.g, color.b, color.a);
    }
    for (const auto& value : sheet.GetTexEnvsMap())
    {
        TexEnvMap::const_iterator saved = m_TexEnvs.find(value.first);
        if (saved != m_TexEnvs.end())
            sheet.SetTextureWithPlacement(value.first, ResolveSavedTexture(saved->second), saved->second.m_Scale, saved->second.m_Offset);
    }
}

template void NerinPropertySheet::Transfer(StreamedBinaryWrite<false>& transfer);
template void NerinPropertySheet::Transfer(StreamedBinaryRead<false>& transfer);
template void NerinPropertySheet::Transfer(RemapPPtrTransfer& transfer);
template void NerinPropertySheet::Transfer(ProxyTransfer& transfer);
template void NerinPropertySheet::Transfer(StreamedBinaryRead<true>& transfer);
template void NerinPropertySheet::Transfer(SafeBinaryRead& transfer);
