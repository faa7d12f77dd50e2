#include "Tests/Runtime/Input/InputTestSupport.h"

#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Misc/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kPlayerModule, &kInputModule}));
}

void InputManagerFixture::SetUp()
{
    m_Input = CreateObjectFromCode<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
}

void InputManagerFixture::TearDown()
{
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(m_Input);
}

std::vector<uint8_t> InputScriptBytes(const std::string& variant)
{
    const std::string command = std::string("/usr/bin/python3 ") + NERIN_INPUT_TEST_SCRIPTS + "/input_manager_bytes.py " + variant;
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    EXPECT_EQ(0, pclose(pipe)) << command;
    return out;
}
