#pragma once
// NaNRepairTransfer visits every float and double of a structure's stored fields (through its Transfer)
// and replaces a NaN by 0, counting them and keeping the path of the first ("InitialModule.startSpeed.
// scalar"). Infinities are left alone: a stepped curve's tangents are infinite. It runs after a read and
// counts as a reader, so that what a structure works out from its fields once they are read (a curve's
// cache, a gradient's checked keys) is worked out again from the repaired values; references and other
// values are not touched, and containers keep their sizes.

#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class NaNRepairTransfer : public TransferBase
{
public:
    static constexpr bool IsReading() { return true; }
    // References go to VisitInstanceID, which leaves them.
    static constexpr bool IsRemapPPtrTransfer() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        {
            if (std::isnan(data))
            {
                data = T(0);
                if (m_Repaired++ == 0)
                    m_FirstPath = Path(name);
            }
        }
        else if constexpr (!SerializeTraits<T>::IsBasicType())
        {
            m_Names.push_back(name);
            SerializeTraits<T>::Transfer(data, *this);
            m_Names.pop_back();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = kNoTransferFlags)
    {
        Transfer(data, name, flags);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags flags = kNoTransferFlags)
    {
        for (auto& element : data)
            Transfer(element, "data", flags);
    }
    template<class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags flags = kNoTransferFlags)
    {
        for (auto& entry : data)
            Transfer(entry.second, "second", flags);
    }
    template<class C>
    void TransferSTLStyleSet(C&, TransferMetaFlags = kNoTransferFlags) {}
    template<class E>
    void TransferStaticArray(E* data, size_t n, TransferMetaFlags flags = kNoTransferFlags)
    {
        for (size_t i = 0; i < n; ++i)
            Transfer(data[i], "data", flags);
    }

    void TransferTypeless(int32_t*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(uint32_t, const void*, TransferMetaFlags = kNoTransferFlags) {}
    void Align() {}
    void PushMetaFlag(TransferMetaFlags) {}
    void PopMetaFlag() {}
    TransferMetaFlags GetMetaFlags() const { return kNoTransferFlags; }
    void VisitInstanceID(int&) {}

    // The NaNs replaced so far, and where the first one was.
    int GetRepairedCount() const { return m_Repaired; }
    const std::string& GetFirstPath() const { return m_FirstPath; }

private:
    std::string Path(const char* leaf) const
    {
        std::string path;
        for (const char* name : m_Names)
            if (std::string(name) != "data")
                path.append(name).append(".");
        return path + leaf;
    }

    std::vector<const char*> m_Names;
    std::string m_FirstPath;
    int m_Repaired = 0;
};
