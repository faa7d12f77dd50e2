#pragma once
// The identifier of a network view on every peer: a scene ID (fixed when the scene was built, qualified
// by the level prefix in force when its level loaded) or an allocated ID (handed out from the batches
// the server gives each peer). The all-zero ID names no view. On the wire an ID takes 16 bits in its
// common forms (scene IDs below 1024 with prefixes below 16, allocated IDs below 16384) and 32 bits
// otherwise; IDs beyond the 32-bit forms have no encoding, so the level prefix and the allocator keep
// every ID inside them (kMaxLevelPrefix, kMaxAllocatedViewID).

#include <cstdint>
#include <string>

class BitStream;

class NetworkViewID
{
public:
    // Level prefixes the 32-bit scene form holds: 0 to 32767.
    static constexpr uint32_t kMaxLevelPrefix = 32767;
    // Scene IDs the 32-bit scene form holds: 0 to 16383.
    static constexpr uint32_t kMaxSceneID = 16383;
    // Allocated IDs the 32-bit allocated form holds: 0 to 2^29 - 1.
    static constexpr uint32_t kMaxAllocatedViewID = (1u << 29) - 1;

    NetworkViewID() = default;

    void SetSceneID(uint32_t id);
    void SetAllocatedID(uint32_t id);
    void ReplaceLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }

    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    uint32_t GetIDValue() const { return m_ID; }
    bool IsSceneID() const { return m_Type == 1; }
    bool IsAllocatedID() const { return m_Type == 0; }
    uint32_t GetType() const { return m_Type; }
    // Whether Write has a form for this ID.
    bool IsEncodable() const;

    // "SceneID: %lu Level Prefix: %lu" or "AllocatedID: %ld".
    std::string ToString() const;

    // Appends the compact form (16 or 32 bits); nothing for an ID that IsEncodable refuses.
    void Write(BitStream& stream) const;
    // Reads one compact form; false and the all-zero ID when the stream holds too few bits. The reserved
    // extra-long form reads as its type with ID and prefix 0.
    [[nodiscard]] bool Read(BitStream& stream);

    static NetworkViewID GetUnassigned() { return NetworkViewID(); }

    // Stored as "NetworkViewID" with "m_ID" and "m_Type"; the level prefix is not stored.
    static const char* GetTypeString() { return "NetworkViewID"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }

    friend bool operator==(const NetworkViewID& a, const NetworkViewID& b)
    {
        return a.m_LevelPrefix == b.m_LevelPrefix && a.m_ID == b.m_ID && a.m_Type == b.m_Type;
    }
    friend bool operator!=(const NetworkViewID& a, const NetworkViewID& b) { return !(a == b); }
    // By ID, then level prefix, then type.
    friend bool operator<(const NetworkViewID& a, const NetworkViewID& b)
    {
        if (a.m_ID != b.m_ID)
            return a.m_ID < b.m_ID;
        if (a.m_LevelPrefix != b.m_LevelPrefix)
            return a.m_LevelPrefix < b.m_LevelPrefix;
        return a.m_Type < b.m_Type;
    }

private:
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;
};
