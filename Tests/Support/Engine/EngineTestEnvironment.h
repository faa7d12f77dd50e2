#pragma once
// The object model's start and end for a test program, as the player does it: installs the engine
// modules (SetEngineModules) and starts the object model (StartObjectModel: object and event managers,
// every class, then the program's own `afterClasses` step, e.g. a replaced factory, and with
// kWithMessageHandlers the message handler tables). TearDown undoes it in reverse and empties the module
// table. A test program registers one with AddGlobalTestEnvironment.
//
// Without a list of modules the environment installs the program's own table, every module of the
// libraries it links (GetProgramEngineModules; the program's nerin_add_test asks for it with
// MODULE_TABLE). A list installs those modules alone, for a program that links more than it starts.

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

struct EngineModule;

class EngineTestEnvironment : public ::testing::Environment
{
public:
    enum Options
    {
        kClassesOnly = 0,
        kWithMessageHandlers = 1
    };

    EngineTestEnvironment(std::initializer_list<const EngineModule*> modules, int options = kClassesOnly,
                          void (*afterClasses)() = nullptr);
    // The program's own table.
    explicit EngineTestEnvironment(int options = kClassesOnly, void (*afterClasses)() = nullptr);
    void SetUp() override;
    void TearDown() override;

    // The test program's modules; tests that swap the table put these back.
    static const std::vector<const EngineModule*>& GetModules();

private:
    std::vector<const EngineModule*> m_Modules;
    int m_Options;
    void (*m_AfterClasses)();
};

// Only installs the module table, for programs whose tests start the engine themselves (as the player's
// start-up does); TearDown empties it.
class ModuleTableEnvironment : public ::testing::Environment
{
public:
    ModuleTableEnvironment(std::initializer_list<const EngineModule*> modules);
    // The program's own table.
    ModuleTableEnvironment();
    void SetUp() override;
    void TearDown() override;

private:
    std::vector<const EngineModule*> m_Modules;
};

// Installs the modules of the running test program's environment again.
void ReinstallTestModules();
