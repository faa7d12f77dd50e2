#pragma once
// The global accessor pair of a service interface (the second seam of Runtime/Modules/EngineModule.h).
// NERIN_SERVICE_ACCESSORS(IFoo), written once after the interface, declares
//
//     IFoo* GetIFoo();            // the installed implementation, or null while none is installed
//     void SetIFoo(IFoo* foo);    // installs it; null uninstalls
//
// over one slot per interface and program (an inline variable, so the slot is the same in every library
// that includes the header). The header that declares IFoo says what its callers do while nothing is
// installed. The slot borrows the implementation: the provider keeps it alive while it is installed.
//
// Any thread may read the slot: a pointer installed on one thread is seen whole by readers on another
// (release store, acquire load). Installing does not wait for readers still inside the previous
// implementation; providers install before those readers start and uninstall after they stopped.

#include <atomic>

template<class Interface>
class ServiceSlot
{
public:
    static Interface* Get() { return s_Installed.load(std::memory_order_acquire); }
    static void Set(Interface* service) { s_Installed.store(service, std::memory_order_release); }

private:
    static inline std::atomic<Interface*> s_Installed{nullptr};
};

#define NERIN_SERVICE_ACCESSORS(Interface)                                                     \
    inline Interface* Get##Interface() { return ::ServiceSlot<Interface>::Get(); }             \
    inline void Set##Interface(Interface* service) { ::ServiceSlot<Interface>::Set(service); } \
    static_assert(true)
