// The engine-module table's dispatch: events in table order, tear-down events in reverse table order, and
// a module added at run time, which alone is sent InstallServices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Modules/EngineModule.h"

namespace
{
std::vector<std::string> s_Answered;

template<char Name>
void Answer(const EngineEventArgs&)
{
    s_Answered.push_back(std::string(1, Name));
}

template<char Name>
constexpr EngineEventBinding kAnswers[] = {
    {EngineEvent::InstallServices, &Answer<Name>},   {EngineEvent::InitTintcraft, &Answer<Name>},
    {EngineEvent::CleanupMono, &Answer<Name>},       {EngineEvent::ReleaseScreenManager, &Answer<Name>},
    {EngineEvent::GfxDeviceShutdown, &Answer<Name>}, {EngineEvent::UnloadTextures, &Answer<Name>},
    {EngineEvent::UploadTextures, &Answer<Name>},
};

const EngineModule kA = {.name = "A", .events = kAnswers<'A'>};
const EngineModule kB = {.name = "B", .events = kAnswers<'B'>};
const EngineModule kC = {.name = "C", .events = kAnswers<'C'>};

class EngineModuleTableTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Answered.clear(); }
    void TearDown() override { SetEngineModules({}); }
};

TEST_F(EngineModuleTableTest, TeardownEventsAreAnsweredInReverseTableOrder)
{
    const EngineModule* const table[] = {&kA, &kB, &kC};
    SetEngineModules(table);
    const struct
    {
        EngineEvent event;
        const char* order;
    } cases[] = {
        {EngineEvent::InitTintcraft, "ABC"},     {EngineEvent::UploadTextures, "ABC"},
        {EngineEvent::CleanupMono, "CBA"},       {EngineEvent::ReleaseScreenManager, "CBA"},
        {EngineEvent::GfxDeviceShutdown, "CBA"}, {EngineEvent::UnloadTextures, "CBA"},
    };
    for (const auto& c : cases)
    {
        s_Answered.clear();
        SendEngineEvent(c.event);
        std::string order;
        for (const std::string& call : s_Answered)
            order += call;
        EXPECT_EQ(c.order, order) << GetEngineEventName(c.event);
    }
}

TEST_F(EngineModuleTableTest, AModuleAddedAtRunTimeJoinsTheEndAndAloneIsSentInstallServices)
{
    const EngineModule* const table[] = {&kA, &kB};
    SetEngineModules(table);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), s_Answered);
    const unsigned version = GetEngineModuleTableVersion();

    s_Answered.clear();
    AddEngineModule(&kC);
    EXPECT_EQ(std::vector<std::string>{"C"}, s_Answered);
    EXPECT_NE(version, GetEngineModuleTableVersion());
    ASSERT_EQ(3u, GetEngineModules().size());
    EXPECT_EQ(&kC, GetEngineModules()[2]);

    s_Answered.clear();
    SendEngineEvent(EngineEvent::InitTintcraft);
    SendEngineEvent(EngineEvent::CleanupMono);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "C", "B", "A"}), s_Answered);
}
} // namespace
