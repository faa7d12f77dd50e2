// The script side of script-generated clips and script audio filters (Runtime/Interfaces/IAudioScripting.h):
// two pinned managed float arrays, one handed to every reader call and one to every filter call, each
// presented with the length of the request by setting the array's length in place, so that the kit's
// threads never allocate managed memory.

#include "Runtime/Mono/AudioScriptCallbacks.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IAudioScripting.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The array's length field: the word just before its first element (checked against the runtime's own
    // length when the array is made).
    uintptr_t* LengthField(MonoArray* array) { return reinterpret_cast<uintptr_t*>(mono_array_addr_with_size(array, sizeof(float), 0)) - 1; }

    struct PooledArray
    {
        MonoArray* array = nullptr;
        uint32_t handle = 0;
        size_t capacity = 0;

        bool Make(size_t floats)
        {
            MonoArray* made = mono_array_new(mono_domain_get(), mono_get_single_class(), floats);
            if (made == nullptr || *LengthField(made) != floats || mono_array_length(made) != floats)
            {
                ErrorString("The script audio buffers cannot be made: the runtime's array layout is not the expected one");
                return false;
            }
            handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(made), 1);
            array = made;
            capacity = floats;
            return true;
        }
        void Free()
        {
            if (array == nullptr)
                return;
            *LengthField(array) = capacity;
            mono_gchandle_free(handle);
            array = nullptr;
            handle = 0;
            capacity = 0;
        }
        // The array presented with `floats` elements (at most the capacity).
        MonoArray* Present(size_t floats)
        {
            *LengthField(array) = floats;
            return array;
        }
        float* Data() { return reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0)); }
    };

    // Attaches a thread other than the main thread for the length of a call.
    class AttachScope
    {
    public:
        AttachScope()
        {
            if (!CurrentThreadIsMainThread() && GetScriptingRootDomain() != nullptr)
                m_Thread = AttachMonoThread(GetScriptingRootDomain());
        }
        ~AttachScope()
        {
            if (m_Thread != nullptr)
                DetachMonoThread(m_Thread);
        }
        bool IsReady() const { return CurrentThreadIsMainThread() || m_Thread != nullptr; }

    private:
        MonoThread* m_Thread = nullptr;
    };

    MonoMethod* ClipMethod(MonoObject* object, const char* name)
    {
        MonoClass* klass = mono_object_get_class(object);
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, 1) : nullptr;
    }

    class AudioScripting : public IAudioScripting
    {
    public:
        bool CreateScriptBuffers(size_t pcmCapacity, size_t dspCapacity) override
        {
            if (GetScriptingRootDomain() == nullptr)
                return false;
            if (m_PCMRead.array == nullptr)
                m_PCMRead.Make(pcmCapacity);
            Mutex::AutoLock lock(m_FilterMutex);
            if (m_DSPFilter.array == nullptr)
                m_DSPFilter.Make(dspCapacity);
            return true;
        }
        void ReleaseScriptBuffers() override
        {
            {
                Mutex::AutoLock lock(m_Mutex);
                m_PCMRead.Free();
            }
            Mutex::AutoLock lock(m_FilterMutex);
            m_DSPFilter.Free();
        }
        bool HasAudioFilter(Object& component) override
        {
            auto* behaviour = dynamic_cast<RiduRerereviz*>(&component);
            return behaviour != nullptr && behaviour->GetMethod(kAudioFilterRead) != nullptr;
        }
        bool CallAudioFilter(Object& object, float* data, unsigned frames, int channels) override
        {
            auto& behaviour = static_cast<RiduRerereviz&>(object);
            AttachScope attach;
            MonoObject* instance = behaviour.GetInstance();
            ScriptingMethodPtr method = behaviour.GetMethod(kAudioFilterRead);
            if (!attach.IsReady() || instance == nullptr || method == nullptr || channels <= 0)
                return false;
            Mutex::AutoLock lock(m_FilterMutex);
            if (m_DSPFilter.array == nullptr || m_DSPFilter.capacity < size_t(channels))
                return false;
            const size_t framesPerPart = m_DSPFilter.capacity / size_t(channels);
            for (size_t done = 0; done < frames;)
            {
                const size_t part = std::min(size_t(frames) - done, framesPerPart);
                const size_t floats = part * size_t(channels);
                float* block = data + done * size_t(channels);
                MonoArray* array = m_DSPFilter.Present(floats);
                std::memcpy(m_DSPFilter.Data(), block, floats * sizeof(float));
                void* arguments[] = {array, &channels};
                MonoObject* exception = nullptr;
                mono_runtime_invoke(method->monoMethod, instance, arguments, &exception);
                if (exception != nullptr)
                {
                    LogException(reinterpret_cast<ScriptingExceptionPtr>(exception), object.GetInstanceID());
                    return false;
                }
                std::memcpy(block, m_DSPFilter.Data(), floats * sizeof(float));
                done += part;
            }
            return true;
        }
        bool HasClipCallbacks(Object& clip) override
        {
            MonoObject* object = clip.GetCachedScriptingObject();
            return object != nullptr && ClipMethod(object, "InvokePCMReaderCallback_Internal") != nullptr &&
                   ClipMethod(object, "InvokePCMSetPositionCallback_Internal") != nullptr;
        }
        bool CallClipReader(Object& clip, float* data, size_t count) override
        {
            AttachScope attach;
            MonoObject* object = clip.GetCachedScriptingObject();
            if (!attach.IsReady() || object == nullptr)
                return false;
            MonoMethod* method = ClipMethod(object, "InvokePCMReaderCallback_Internal");
            // One array for every reader: the calls take turns.
            Mutex::AutoLock lock(m_Mutex);
            if (method == nullptr || m_PCMRead.array == nullptr)
                return false;
            for (size_t done = 0; done < count;)
            {
                const size_t part = std::min(count - done, m_PCMRead.capacity);
                MonoArray* array = m_PCMRead.Present(part);
                void* arguments[] = {array};
                MonoObject* exception = nullptr;
                mono_runtime_invoke(method, object, arguments, &exception);
                if (exception != nullptr)
                {
                    LogException(reinterpret_cast<ScriptingExceptionPtr>(exception), clip.GetInstanceID());
                    return false;
                }
                std::memcpy(data + done, m_PCMRead.Data(), part * sizeof(float));
                done += part;
            }
            return true;
        }
        void CallClipSetPosition(Object& clip, int position) override
        {
            AttachScope attach;
            MonoObject* object = clip.GetCachedScriptingObject();
            if (!attach.IsReady() || object == nullptr)
                return;
            MonoMethod* method = ClipMethod(object, "InvokePCMSetPositionCallback_Internal");
            if (method == nullptr)
                return;
            void* arguments[] = {&position};
            MonoObject* exception = nullptr;
            mono_runtime_invoke(method, object, arguments, &exception);
            if (exception != nullptr)
                LogException(reinterpret_cast<ScriptingExceptionPtr>(exception), clip.GetInstanceID());
        }

    private:
        Mutex m_Mutex; // the reader array's turn
        PooledArray m_PCMRead;
        Mutex m_FilterMutex; // the filter array's turn
        PooledArray m_DSPFilter;
    };

    AudioScripting s_AudioScripting;
}

void InstallAudioScripting() { SetIAudioScripting(&s_AudioScripting); }

void CleanupAudioScripting()
{
    s_AudioScripting.ReleaseScriptBuffers();
    SetIAudioScripting(nullptr);
}
