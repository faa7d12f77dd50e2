// The cost of reading an axis by name: GetAxis("Horizontal") on the 15 default axes (ns per call),
// beside one unordered_map lookup of the same name.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
InputManager& BenchmarkInputManager()
{
    static InputManager* s_Input = nullptr;
    if (s_Input != nullptr)
        return *s_Input;
    static EngineTestEnvironment s_Engine({&kPlayerModule, &kInputModule});
    s_Engine.SetUp();
    s_Input = CreateObjectFromCode<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, s_Input);
    return *s_Input;
}

void BM_GetAxisHorizontal(benchmark::State& state)
{
    InputManager& input = BenchmarkInputManager();
    const std::string name = "Horizontal";
    for (auto _ : state)
        benchmark::DoNotOptimize(input.GetAxis(name));
}
BENCHMARK(BM_GetAxisHorizontal);

void BM_UnorderedMapLookupOfTheName(benchmark::State& state)
{
    std::unordered_map<std::string, float> values;
    for (const InputAxis& axis : BenchmarkInputManager().GetAxes())
        values[axis.m_Name] = axis.GetValue();
    const std::string name = "Horizontal";
    for (auto _ : state)
        benchmark::DoNotOptimize(values.find(name)->second);
}
BENCHMARK(BM_UnorderedMapLookupOfTheName);
}

NERIN_BENCHMARK_MAIN()
