// Time values across frames and fixed steps, and Debug's log lines.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
class FakeClock : public RealtimeClock
{
public:
    double GetTimeSinceStartup() override { return m_Now; }
    void Sleep(double seconds) override { m_Now += seconds > 0.0 ? seconds : 0.0; }
    double m_Now = 10.0;
};

class TimeBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeManagerRealtimeClock(&m_Clock);
        SetIsWorldPlaying(true);
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault));
        ASSERT_NE(nullptr, m_Time);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetFixedDeltaTime(0.02F);
        m_Time->SetMaximumDeltaTime(0.5F);
        m_Time->Update();
        m_Time->Update();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        SetTimeManagerRealtimeClock(nullptr);
    }
    void Frame(double seconds)
    {
        m_Clock.m_Now += seconds;
        m_Time->Update();
    }

    FakeClock m_Clock;
    TimeManager* m_Time = nullptr;
};
}

TEST_F(TimeBindings, ValuesFollowFramesAndFixedSteps)
{
    Frame(0.1);
    Frame(0.1);
    EXPECT_FLOAT_EQ(float(m_Time->GetCurTime()), CallScriptFloat("TimeScripts", "TimeNow"));
    EXPECT_NEAR(0.1, CallScriptFloat("TimeScripts", "DeltaTime"), 1e-5);
    EXPECT_EQ(m_Time->GetFrameCount(), CallScriptInt("TimeScripts", "FrameCount"));
    int frames = CallScriptInt("TimeScripts", "FrameCount");
    Frame(0.05);
    EXPECT_EQ(frames + 1, CallScriptInt("TimeScripts", "FrameCount"));

    // Inside a fixed step the active clock is the fixed one.
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_NEAR(0.02, CallScriptFloat("TimeScripts", "DeltaTime"), 1e-6);
    EXPECT_FLOAT_EQ(float(m_Time->GetFixedTime()), CallScriptFloat("TimeScripts", "FixedTime"));
    EXPECT_FLOAT_EQ(float(m_Time->GetFixedTime()), CallScriptFloat("TimeScripts", "TimeNow"));
    while (m_Time->StepFixedTime())
    {
    }
    EXPECT_NEAR(0.05, CallScriptFloat("TimeScripts", "DeltaTime"), 1e-5);
}

TEST_F(TimeBindings, SettersGoThroughTheTimeManager)
{
    float step = 0.05F;
    CallScript("TimeScripts", "SetFixedDeltaTime", { &step });
    EXPECT_FLOAT_EQ(0.05F, m_Time->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(0.05F, CallScriptFloat("TimeScripts", "FixedDeltaTime"));

    // The time manager clamps the step; the binding passes the value on unchanged.
    float tiny = 0.0F;
    CallScript("TimeScripts", "SetFixedDeltaTime", { &tiny });
    EXPECT_FLOAT_EQ(0.0001F, CallScriptFloat("TimeScripts", "FixedDeltaTime"));

    float scale = 0.5F;
    CallScript("TimeScripts", "SetTimeScale", { &scale });
    EXPECT_FLOAT_EQ(0.5F, CallScriptFloat("TimeScripts", "TimeScale"));
    Frame(0.1);
    EXPECT_NEAR(0.05, CallScriptFloat("TimeScripts", "DeltaTime"), 1e-5);

    float maximum = 0.25F;
    CallScript("TimeScripts", "SetMaximumDeltaTime", { &maximum });
    EXPECT_FLOAT_EQ(0.25F, CallScriptFloat("TimeScripts", "MaximumDeltaTime"));

    int rate = 30;
    EXPECT_EQ(30, CallScriptInt("TimeScripts", "CaptureFramerateAfterSet", { &rate }));
}

TEST(TimeBindingsWithoutManager, ReadZero)
{
    ASSERT_EQ(nullptr, GetTimeManagerPtr());
    EXPECT_EQ(0.0F, CallScriptFloat("TimeScripts", "TimeNow"));
    EXPECT_EQ(0, CallScriptInt("TimeScripts", "FrameCount"));
    float scale = 2.0F;
    CallScript("TimeScripts", "SetTimeScale", { &scale });
    EXPECT_EQ(0.0F, CallScriptFloat("TimeScripts", "TimeScale"));
}

TEST(DebugBindings, LogLevelsReachTheLogWithScriptModes)
{
    LogCapture log(LogCapture::kConsoleEntries);
    MonoString* text = MonoStringNew("hello from a script");
    CallScript("DebugScripts", "LogAll", { text });
    struct Case { const char* message; int mode; };
    const Case cases[] = {
        { "hello from a script", kScriptingLog | kMayIgnoreLineNumber },
        { "hello from a script warning", kScriptingWarning | kMayIgnoreLineNumber },
        { "hello from a script error", kScriptingError | kMayIgnoreLineNumber },
        { "Null", kScriptingLog | kMayIgnoreLineNumber },
    };
    ASSERT_GE(log.Entries().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cases[i].message, log.Entries()[i].message.substr(0, std::string(cases[i].message).size()));
        EXPECT_EQ(cases[i].mode, log.Entries()[i].mode) << cases[i].message;
        EXPECT_EQ(0, log.Entries()[i].instanceID);
    }
}

TEST(DebugBindings, LogExceptionReportsTheException)
{
    LogCapture log(LogCapture::kConsoleEntries);
    CallScript("DebugScripts", "LogException");
    CapturedLogEntry entry = log.Find("thrown for the log");
    ASSERT_NE(-2, entry.line);
    EXPECT_NE(0, entry.mode & kScriptingException);
}

TEST(DebugBindings, ConsoleSwitchesHaveNoEffect)
{
    ExpectChecks(CallScriptString("DebugScripts", "Switches"), { { "developerConsoleVisible", "False" }, { "isDebugBuild", "False" } });
}
