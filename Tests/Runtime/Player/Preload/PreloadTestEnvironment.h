#pragma once
// Shared helpers of the background-loading tests: the class registry built once per process, and a
// scripted operation that records what the preload manager does with it.

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Player/PreloadManager.h"

namespace PreloadTest
{
    // Thread-safe list of events, written by the loading thread and the main thread.
    class EventLog
    {
    public:
        void Add(const std::string& event);
        std::vector<std::string> Events();
        void Clear();

    private:
        std::mutex m_Mutex;
        std::vector<std::string> m_Events;
    };
    EventLog& GetEventLog();

    // Perform records "perform <name>" and leaves progress at 0.5; without a main-thread step it is then
    // done. IntegrateMainThread records "integrate <name>" and finishes it.
    class ScriptedOperation : public PreloadManagerOperation
    {
    public:
        ScriptedOperation(const std::string& name, bool hasIntegrate, bool mustCompleteNextFrame = false)
            : m_Name(name), m_HasIntegrate(hasIntegrate), m_MustComplete(mustCompleteNextFrame) {}
        ~ScriptedOperation() override { ++s_Deleted; }

        void Perform() override;
        void IntegrateMainThread() override;
        bool HasIntegrateMainThread() override { return m_HasIntegrate; }
        bool MustCompleteNextFrame() override { return m_MustComplete; }
        bool GetAllowSceneActivation() override { return m_Allow.load(); }
        void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }

        static inline int s_Deleted = 0;

    private:
        std::string m_Name;
        bool m_HasIntegrate;
        bool m_MustComplete;
        std::atomic<bool> m_Allow{ true };
    };

    // Runs main-thread steps until the condition holds; false after 2000 steps (a hang, not a timing).
    template<class Condition>
    bool PumpUntil(PreloadManager& manager, Condition condition)
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (condition())
                return true;
            manager.UpdatePreloadingSingleStep(false);
            Thread::Sleep(0.002);
        }
        return condition();
    }
}
