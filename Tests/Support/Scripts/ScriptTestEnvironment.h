#pragma once
// Starts the script runtime (testscript::Start) for a test program, after the environments registered
// before it.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Tests/Support/Scripts/ScriptTestRuntime.h"

class ScriptTestEnvironment : public ::testing::Environment
{
public:
    explicit ScriptTestEnvironment(testscript::RuntimeDesc desc) : m_Desc(std::move(desc)) {}
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testscript::Start(m_Desc, &error)) << error;
    }

private:
    testscript::RuntimeDesc m_Desc;
};
