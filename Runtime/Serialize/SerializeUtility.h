#pragma once
// Macros that make a class serializable.
//
// Object's header declares the seven per-visitor entry points with DECLARE_OBJECT_VIRTUAL_REDIRECT_TRANSFER
// and its .cpp defines them (all empty: the base has no serialized fields) with
// IMPLEMENT_OBJECT_VIRTUAL_REDIRECT_TRANSFER(Object).
//
// A serializable engine class writes, inside its class body:
//     DECLARE_OBJECT_SERIALIZE(MyClass)
// and in its .cpp file, after its Transfer member template is defined:
//     IMPLEMENT_OBJECT_SERIALIZE(MyClass)
// which defines the six forwarding entry points (the byte-swapped writer's entry stays empty) and so
// instantiates Transfer for every visitor. INSTANTIATE_TEMPLATE_TRANSFER(MyClass) additionally
// instantiates Transfer explicitly, for classes whose Transfer is called from other files.
// The describing visitor and the safe reader open a root node ("Base", class name) around the fields;
// the class name is the object's registered name (GetClassName()).
//
// A plain structure transferred as a field writes DECLARE_SERIALIZE(TypeName) (or one of the variants)
// in its body and defines its Transfer member template.

#include <string>
#include <type_traits>

#include "Runtime/Serialize/SerializationFwd.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_SIMPLE(x) transfer.Transfer(x, #x)

namespace SerializeDetail
{
    inline const char* ClassNameCStr(const char* name) { return name; }
    inline const char* ClassNameCStr(const std::string& name) { return name.c_str(); }
    template<class S> requires requires(const S& s) { { s.c_str() } -> std::convertible_to<const char*>; }
    inline const char* ClassNameCStr(const S& s) { return s.c_str(); }

    // Root-node entry shared by the describing visitor and the safe reader (defined with the visitors).
    template<class T> void TransferRootProxy(T& object, ProxyTransfer& transfer, const char* className);
    template<class T> void TransferRootSafe(T& object, SafeBinaryRead& transfer, const char* className);
}

#define DECLARE_SERIALIZE(x) \
    public: \
    static const char* GetTypeString() { return #x; } \
    static bool MightContainPPtr() { return true; } \
    static bool AllowTransferOptimization() { return false; } \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

// A structure without object references (the reference visitor skips it).
#define DECLARE_SERIALIZE_NO_PPTR(x) \
    public: \
    static const char* GetTypeString() { return #x; } \
    static bool MightContainPPtr() { return false; } \
    static bool AllowTransferOptimization() { return false; } \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

// A fixed-size structure of basic values without padding or references: arrays of it move as one block.
#define DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(x) \
    public: \
    static const char* GetTypeString() { return #x; } \
    static bool MightContainPPtr() { return false; } \
    static bool AllowTransferOptimization() { return true; } \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

#define DECLARE_OBJECT_VIRTUAL_REDIRECT_TRANSFER \
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer); \
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer); \
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer); \
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer); \
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer); \
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer); \
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer);

#define IMPLEMENT_OBJECT_VIRTUAL_REDIRECT_TRANSFER(x) \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {} \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<false>&) {} \
    void x::VirtualRedirectTransfer(RemapPPtrTransfer&) {} \
    void x::VirtualRedirectTransfer(ProxyTransfer&) {} \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<true>&) {} \
    void x::VirtualRedirectTransfer(SafeBinaryRead&) {} \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

#define DECLARE_OBJECT_SERIALIZE(x) \
    public: \
    template<class TransferFunction> void Transfer(TransferFunction& transfer); \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override; \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override; \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override; \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override;

// Needs the visitor headers: include Runtime/Serialize/TransferFunctions/SerializeTransfer.h first.
#define IMPLEMENT_OBJECT_SERIALIZE(x) \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); } \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); } \
    void x::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); } \
    void x::VirtualRedirectTransfer(ProxyTransfer& transfer) \
    { \
        auto&& className = GetClassName(); \
        SerializeDetail::TransferRootProxy(*this, transfer, SerializeDetail::ClassNameCStr(className)); \
    } \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) { Transfer(transfer); } \
    void x::VirtualRedirectTransfer(SafeBinaryRead& transfer) \
    { \
        auto&& className = GetClassName(); \
        SerializeDetail::TransferRootSafe(*this, transfer, SerializeDetail::ClassNameCStr(className)); \
    } \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

#define INSTANTIATE_TEMPLATE_TRANSFER(x) \
    template void x::Transfer(StreamedBinaryWrite<false>& transfer); \
    template void x::Transfer(StreamedBinaryRead<false>& transfer); \
    template void x::Transfer(RemapPPtrTransfer& transfer); \
    template void x::Transfer(ProxyTransfer& transfer); \
    template void x::Transfer(StreamedBinaryRead<true>& transfer); \
    template void x::Transfer(SafeBinaryRead& transfer);
