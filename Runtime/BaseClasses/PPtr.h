#pragma once
// Object references. PPtr<T> holds only an instance ID and resolves it on every use: ID 0 is null, a
// loaded object is found in the ID map (one lock-free lookup, main thread), and a persistent object that
// is not loaded yet is loaded on demand through the persistent manager. ImmediatePtr<T> resolves once and
// keeps the pointer: it holds either the object pointer (low bit clear) or an unresolved instance ID with
// the low bit set.
//
// A reference read from a file may name an object of another class than T. Resolving checks the class
// (one bit of the derivation table, on the object just found): such a reference resolves to null, as a
// missing one does, and is logged once. An ImmediatePtr checks once, when it resolves, and afterwards
// holds null. dynamic_pptr_cast asks for a further class and returns null without a message.
//
// Both serialize as ("m_FileID", "m_PathID") under the type name "PPtr<ClassName>"; the visitors supply
// TransferPPtr, which applies the reference rules of each visitor to the instance ID.

#include <cstdint>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"

template<class TransferFunction> void TransferPPtr(int& instanceID, TransferFunction& transfer);

// Logs, once per object and expected class, that a reference expecting `expectedClassID` names `object`,
// which is of another class. Any thread.
void ReportReferenceOfWrongClass(const Object& object, int expectedClassID);

// "PPtr<className>", the type name a reference is stored under.
std::string PPtrTypeString(const char* className);

// The object as a T, or null (reported once) when its class does not derive from T's.
template<class T>
inline T* CheckedReferenceTarget(Object* object)
{
    if constexpr (std::is_same<T, Object>::value)
        return object;
    else
    {
        if (object == nullptr || object->GetClassID() == T::GetClassIDStatic() || object->IsDerivedFrom(T::GetClassIDStatic()))
            return static_cast<T*>(object);
        ReportReferenceOfWrongClass(*object, T::GetClassIDStatic());
        return nullptr;
    }
}

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}
    template<class U>
    PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID()) {}

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object ? object->GetInstanceID() : 0;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // Resolves the reference, loading a persistent object when needed; null when it cannot be found.
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }
    bool IsValid() const { return Resolve() != nullptr; }
    bool IsNull() const { return m_InstanceID == 0; }

    bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    bool operator!=(const PPtr& o) const { return m_InstanceID != o.m_InstanceID; }
    bool operator<(const PPtr& o) const { return m_InstanceID < o.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const std::string s_TypeString = PPtrTypeString(T::GetClassStringStatic());
        return s_TypeString.c_str();
    }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }

private:
    T* Resolve() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        Object* object = Object::IDToPointerNoThreadCheck(m_InstanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(m_InstanceID);
        return CheckedReferenceTarget<T>(object);
    }

    int m_InstanceID;
};

// Resolves the reference and returns the object when its class derives from Target's, else null.
template<class TargetPointer, class U>
TargetPointer dynamic_pptr_cast(const PPtr<U>& reference)
{
    typedef typename std::remove_pointer<TargetPointer>::type Target;
    U* object = reference;
    if (object && object->IsDerivedFrom(Target::GetClassIDStatic()))
        return static_cast<TargetPointer>(object);
    return nullptr;
}

template<class TargetPointer>
TargetPointer dynamic_instanceID_cast(int instanceID)
{
    return dynamic_pptr_cast<TargetPointer>(PPtr<Object>(instanceID));
}

template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() : m_Target(0) {}
    ImmediatePtr(T* object) : m_Target(reinterpret_cast<uintptr_t>(object)) {}

    ImmediatePtr& operator=(T* object)
    {
        m_Target = reinterpret_cast<uintptr_t>(object);
        return *this;
    }

    // The object's ID for a resolved pointer, the stored ID for an unresolved value, 0 for null.
    int GetInstanceID() const
    {
        if (m_Target & 1u)
            return (int)(intptr_t)(m_Target & ~(uintptr_t)1);
        T* object = reinterpret_cast<T*>(m_Target);
        return object ? object->GetInstanceID() : 0;
    }
    // Stores an unresolved ID; it is resolved on first use.
    void SetInstanceID(int instanceID) { m_Target = (uintptr_t)(intptr_t)instanceID | 1u; }
    bool IsLoaded() const { return (m_Target & 1u) == 0; }
    // No target at all (neither a pointer nor an ID to resolve).
    bool IsNull() const { return m_Target == 0; }
    uintptr_t GetRawValue() const { return m_Target; }
    // The target when the reference is resolved, else null; never looks up or loads anything.
    T* GetLoadedPtr() const { return IsLoaded() ? reinterpret_cast<T*>(m_Target) : nullptr; }

    operator T*() const { return Load(); }
    T* operator->() const { return Load(); }
    T& operator*() const { return *Load(); }

    bool operator==(const ImmediatePtr& o) const { return GetInstanceID() == o.GetInstanceID(); }
    bool operator!=(const ImmediatePtr& o) const { return GetInstanceID() != o.GetInstanceID(); }

    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int instanceID = GetInstanceID();
        TransferPPtr(instanceID, transfer);
        // A visitor that changed the ID (a reader, a remapper) leaves it unresolved until first use.
        if (instanceID != GetInstanceID())
            SetInstanceID(instanceID);
    }

private:
    // A resolved reference is one field read: the hierarchy walks go through here.
    T* Load() const
    {
        if (__builtin_expect((m_Target & 1u) != 0, 0))
            Resolve();
        return reinterpret_cast<T*>(m_Target);
    }

    __attribute__((noinline)) void Resolve() const
    {
        int instanceID = (int)(intptr_t)(m_Target & ~(uintptr_t)1);
        Object* object = nullptr;
        if (instanceID != 0)
        {
            object = Object::IDToPointerNoThreadCheck(instanceID);
            if (object == nullptr)
                object = ReadObjectFromPersistentManager(instanceID);
        }
        m_Target = reinterpret_cast<uintptr_t>(CheckedReferenceTarget<T>(object));
    }

    mutable uintptr_t m_Target;
};
