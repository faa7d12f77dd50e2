#include "Tests/Runtime/Input/InputTestSupport.h"

#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"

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
    return RunPythonScript(std::string(NERIN_INPUT_TEST_SCRIPTS) + "/input_manager_bytes.py", variant);
}
