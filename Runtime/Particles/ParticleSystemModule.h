#pragma once
// The base of the sixteen particle system modules: the stored "enabled" flag, written first and followed
// by an alignment to 4 bytes, then the module's own fields. Modules are applied only while enabled; the
// initial, shape and emission modules are made enabled, the others disabled.

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

protected:
    template<class TransferFunction>
    void TransferBase(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

    bool m_Enabled;
};

// What every module class states for the serializer: its type name is its field name.
#define NERIN_PARTICLE_MODULE_TYPE(Name)                     \
    static const char* GetTypeString() { return #Name; }     \
    static bool AllowTransferOptimization() { return false; }
