#pragma once
// Engine objects and the engine's state belong to the main thread. Every internal call is registered
// through one of these wrappers unless its manifest marks it "anythread" (GenerateBindingTable.py): from
// any other thread an ordinary call raises NerinException "<Class>.<member> can only be called from the
// main thread." before the binding runs, so the engine is left as it was; a leaf (raw) call, which may
// not raise, does nothing there and returns zero, and its first such call is logged. The check reads the
// calling thread's answer, kept per thread; the binding itself is inlined into its wrapper.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "Runtime/Threads/Thread.h"

// A binding's full managed name ("Namespace.Class::member") as a template argument.
template<size_t N>
struct BindingName
{
    char text[N];
    constexpr BindingName(const char (&name)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
};

// Raises the managed exception for a call of `fullName` from another thread; never returns.
[[noreturn]] void RaiseBindingCalledOffMainThread(const char* fullName);
// Logs, once per member, that a leaf call of `fullName` from another thread was left out.
void ReportLeafBindingCalledOffMainThread(const char* fullName);

// The calling thread's answer, and the main thread it was given for (tests may name another one).
struct BindingThreadAnswer
{
    Thread::ThreadID mainThread;
    bool known;
    bool isMain;
};
// Initial-exec: one load from the thread pointer, where the position-independent default calls the
// runtime's TLS lookup in every check.
[[gnu::tls_model("initial-exec")]] inline thread_local BindingThreadAnswer t_BindingThreadAnswer{};

[[gnu::always_inline]] inline bool IsBindingCallOnMainThread()
{
    BindingThreadAnswer& answer = t_BindingThreadAnswer;
    const Thread::ThreadID mainThread = Thread::mainThreadId;
    if (!answer.known || answer.mainThread != mainThread) [[unlikely]]
        answer = { mainThread, true, Thread::EqualsCurrentThreadID(mainThread) };
    return answer.isMain;
}

template<BindingName kName, auto kFunction>
struct MainThreadBinding;

template<BindingName kName, class R, class... A, R (*kFunction)(A...)>
struct MainThreadBinding<kName, kFunction>
{
    // The checks keep the slow paths out of line and free of the arguments, so that the call on the main
    // thread is a test and a jump into the binding.
    static R Call(A... arguments)
    {
        if (!IsBindingCallOnMainThread()) [[unlikely]]
            RaiseBindingCalledOffMainThread(kName.text);
        return kFunction(std::forward<A>(arguments)...);
    }

    static R CallLeaf(A... arguments)
    {
        if (IsBindingCallOnMainThread()) [[likely]]
            return kFunction(std::forward<A>(arguments)...);
        return LeftOut();
    }

    [[gnu::noinline, gnu::cold]] static R LeftOut()
    {
        ReportLeafBindingCalledOffMainThread(kName.text);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// The address to register for a binding.
template<BindingName kName, auto kFunction, bool kIsRaw, bool kIsAnyThread>
const void* BindingEntryPoint()
{
    if constexpr (kIsAnyThread)
        return reinterpret_cast<const void*>(kFunction);
    else if constexpr (kIsRaw)
        return reinterpret_cast<const void*>(&MainThreadBinding<kName, kFunction>::CallLeaf);
    else
        return reinterpret_cast<const void*>(&MainThreadBinding<kName, kFunction>::Call);
}
