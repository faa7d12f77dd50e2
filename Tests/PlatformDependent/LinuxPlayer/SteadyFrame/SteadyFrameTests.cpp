// The player's real frame, steady, allocates nothing. The player is set up in this process as the player
// program sets it up (every module it installs, the script runtime, a level written by the data-folder
// writer), in batch mode or windowed under SDL's offscreen driver, where frames render (also a lit level
// with a skybox and GUI elements); it plays a few warm-up frames, and
// then 1,000 frames while every allocation is counted:
// - through the memory manager: its entry points (malloc_internal and its siblings, the global and
//   labelled operator new) are wrapped at link time for this program only (CMakeLists.txt), so a call
//   is counted and then served as usual. A call from the object file that defines the entry points is
//   not seen (in the batched build that object also holds the thread and job-scheduler code); the
//   heaps' live blocks and bytes are compared as well.
// - from the system allocator, on every thread: the sanitizer's allocation hook, where the build has
//   one (the test build does), which only observes.
// Blocks of temporary labels come from the calling thread's own stack, a per-frame linear allocator
// that needs no heap; they are counted apart and not held against the frame.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/PlatformDependent/LinuxPlayer/OneLevelGame.h"
#include "Tests/Support/Engine/LogCapture.h"

// The sanitizer runtime's hooks, absent from a build without one.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*)) __attribute__((weak));
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* buffer, size_t size) __attribute__((weak));

namespace
{
std::atomic<bool> s_Counting{false};
pthread_t s_MainThread;
std::atomic<long> s_HeapAllocations{0};
std::atomic<long> s_TempAllocations{0};
std::atomic<long> s_MainThreadMallocs{0};
std::atomic<long> s_OtherThreadMallocs{0};
// The system allocator's calls are only held against batch-mode frames; windowed, their stacks would
// crowd out those of the memory manager's.
bool s_RecordSystemMallocs = true;
// Set while the test itself takes a call stack, so that what that does is not counted.
thread_local bool t_Recording = false;

// The call stacks of the first few counted allocations, for the failure message.
constexpr int kRecordedStacks = 4, kStackDepth = 16;
struct RecordedStack
{
    const char* kind;
    void* frames[kStackDepth];
    int depth;
};
std::array<RecordedStack, kRecordedStacks> s_Stacks;
std::atomic<int> s_StackCount{0};

void Record(const char* kind)
{
    const int index = s_StackCount.fetch_add(1, std::memory_order_relaxed);
    if (index >= kRecordedStacks)
        return;
    t_Recording = true;
    s_Stacks[size_t(index)].kind = kind;
    s_Stacks[size_t(index)].depth = backtrace(s_Stacks[size_t(index)].frames, kStackDepth);
    t_Recording = false;
}

void CountManagerAllocation(MemLabelId label)
{
    if (!s_Counting.load(std::memory_order_relaxed) || t_Recording)
        return;
    if (IsTempLabel(label))
    {
        s_TempAllocations.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    s_HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    Record("memory manager");
}

// Whether the calling stack runs in a system driver: the software GL driver's rasterizer threads name
// themselves when they first run, which on a loaded machine can be well after the context was made, inside
// the counted frames; the sound library's device watch (the window library's hot-plug thread over ALSA)
// rereads its configuration as it watches. That is the drivers' memory, not the player's.
bool InSystemDriver()
{
    void* frames[kStackDepth];
    t_Recording = true;
    const int depth = backtrace(frames, kStackDepth);
    t_Recording = false;
    for (int i = 0; i < depth; ++i)
    {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr &&
            (std::strstr(info.dli_fname, "_dri.so") != nullptr || std::strstr(info.dli_fname, "libasound.so") != nullptr))
            return true;
    }
    return false;
}

void CountSystemMalloc(const volatile void*, size_t)
{
    if (!s_Counting.load(std::memory_order_relaxed) || t_Recording)
        return;
    if (pthread_equal(pthread_self(), s_MainThread))
        s_MainThreadMallocs.fetch_add(1, std::memory_order_relaxed);
    else if (InSystemDriver())
        return;
    else
        s_OtherThreadMallocs.fetch_add(1, std::memory_order_relaxed);
    if (s_RecordSystemMallocs)
        Record(pthread_equal(pthread_self(), s_MainThread) ? "malloc, main thread" : "malloc, other thread");
}

void CountSystemFree(const volatile void*) {}

std::string DescribeStacks()
{
    std::string text;
    const int count = std::min(s_StackCount.load(), kRecordedStacks);
    for (int i = 0; i < count; ++i)
    {
        text += std::string("allocation ") + std::to_string(i + 1) + " (" + s_Stacks[size_t(i)].kind + "):\n";
        for (int f = 1; f < s_Stacks[size_t(i)].depth; ++f)
        {
            char line[512] = {};
            if (__sanitizer_symbolize_pc)
                __sanitizer_symbolize_pc(s_Stacks[size_t(i)].frames[f], "%p %F %L", line, sizeof(line));
            else
                std::snprintf(line, sizeof(line), "%p", s_Stacks[size_t(i)].frames[f]);
            text += std::string("    ") + line + "\n";
        }
    }
    return text;
}
}

// The memory manager's entry points as this program's code and libraries reach them (--wrap).
extern "C"
{
void* __real__Z15malloc_internalmi10MemLabelIdiPKci(size_t, int, MemLabelId, int, const char*, int);
void* __wrap__Z15malloc_internalmi10MemLabelIdiPKci(size_t size, int align, MemLabelId label, int options, const char* file, int line)
{
    CountManagerAllocation(label);
    return __real__Z15malloc_internalmi10MemLabelIdiPKci(size, align, label, options, file, line);
}
void* __real__Z15calloc_internalmmi10MemLabelIdiPKci(size_t, size_t, int, MemLabelId, int, const char*, int);
void* __wrap__Z15calloc_internalmmi10MemLabelIdiPKci(size_t count, size_t size, int align, MemLabelId label, int options, const char* file, int line)
{
    CountManagerAllocation(label);
    return __real__Z15calloc_internalmmi10MemLabelIdiPKci(count, size, align, label, options, file, line);
}
void* __real__Z16realloc_internalPvmi10MemLabelIdiPKci(void*, size_t, int, MemLabelId, int, const char*, int);
void* __wrap__Z16realloc_internalPvmi10MemLabelIdiPKci(void* p, size_t size, int align, MemLabelId label, int options, const char* file, int line)
{
    CountManagerAllocation(label);
    return __real__Z16realloc_internalPvmi10MemLabelIdiPKci(p, size, align, label, options, file, line);
}
void* __real__Znwm(size_t);
void* __wrap__Znwm(size_t size)
{
    CountManagerAllocation(kMemNewDelete);
    return __real__Znwm(size);
}
void* __real__Znam(size_t);
void* __wrap__Znam(size_t size)
{
    CountManagerAllocation(kMemNewDelete);
    return __real__Znam(size);
}
void* __real__ZnwmRKSt9nothrow_t(size_t, const std::nothrow_t&) noexcept;
void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag) noexcept
{
    CountManagerAllocation(kMemNewDelete);
    return __real__ZnwmRKSt9nothrow_t(size, tag);
}
void* __real__ZnamRKSt9nothrow_t(size_t, const std::nothrow_t&) noexcept;
void* __wrap__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t& tag) noexcept
{
    CountManagerAllocation(kMemNewDelete);
    return __real__ZnamRKSt9nothrow_t(size, tag);
}
void* __real__ZnwmSt11align_val_t(size_t, std::align_val_t);
void* __wrap__ZnwmSt11align_val_t(size_t size, std::align_val_t align)
{
    CountManagerAllocation(kMemNewDelete);
    return __real__ZnwmSt11align_val_t(size, align);
}
void* __real__ZnamSt11align_val_t(size_t, std::align_val_t);
void* __wrap__ZnamSt11align_val_t(size_t size, std::align_val_t align)
{
    CountManagerAllocation(kMemNewDelete);
    return __real__ZnamSt11align_val_t(size, align);
}
void* __real__Znwm10MemLabelIdbPKci(size_t, MemLabelId, bool, const char*, int);
void* __wrap__Znwm10MemLabelIdbPKci(size_t size, MemLabelId label, bool flag, const char* file, int line)
{
    CountManagerAllocation(label);
    return __real__Znwm10MemLabelIdbPKci(size, label, flag, file, line);
}
void* __real__Znam10MemLabelIdbPKci(size_t, MemLabelId, bool, const char*, int);
void* __wrap__Znam10MemLabelIdbPKci(size_t size, MemLabelId label, bool flag, const char* file, int line)
{
    CountManagerAllocation(label);
    return __real__Znam10MemLabelIdbPKci(size, label, flag, file, line);
}
}

namespace
{
const char* kArguments[] = { "SteadyFrameTests", "-batchmode" };

// Frames run by the windowed player's own tick, the window active.
class SteadyFrameDelegate : public PlayerAppDelegate
{
public:
    SteadyFrameDelegate() : PlayerAppDelegate(GetSDLRunLoopClock()) {}
    using PlayerAppDelegate::MarkStarted;

protected:
    void Quit() override {}
};

// Sets the player up as the player program does, in batch mode or windowed (SDL's offscreen driver, the
// device run directly on this thread).
void StartPlayer(const std::string& dataFolder, bool windowed, SteadyFrameDelegate& delegate)
{
    RuntimeInitialize();
    SetupArgv(windowed ? 1 : 2, kArguments);
    InstallPlayerModules();
    RegisterAvailableModules();
    ASSERT_TRUE(InitializeMonoFromMain({ "/usr/lib", dataFolder + "/Managed" }, "/etc", 0, nullptr, false));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(dataFolder, NERIN_PLAYER_CONTENTS_FOLDER));
    if (windowed)
    {
        SetForcedGfxThreadingMode(kGfxThreadingModeDirect);
        ASSERT_TRUE(PlayerInitEngineGraphics(false));
        ASSERT_TRUE(SwitchToStandaloneDefaultSettings());
    }
    else
    {
        ASSERT_TRUE(PlayerInitEngineGraphics(true));
        ASSERT_TRUE(SwitchToBatchmode());
    }
    PlayerLoadFirstLevel();
    PlayerInitState();
    if (windowed)
    {
        delegate.MarkStarted();
        delegate.DidBecomeActive();
        delegate.UpdateTimer();
    }
}

void RunFrame(bool windowed, SteadyFrameDelegate& delegate)
{
    if (windowed)
        delegate.UpdatePlayer();
    else
        PlayerLoop(true, true, nullptr);
}

void StopPlayer()
{
    EXPECT_TRUE(PlayerCleanup(true, false));
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    RuntimeCleanup();
}

// The heaps behind the labels: the main thread's heap of each allocator, the locking heaps that serve
// labels Thread and GfxThread on every thread, and the fallback heap. Each is found as the owner of a
// block of its label.
struct Heaps
{
    std::array<BaseAllocator*, MemoryManager::kMaxAllocators + 3> heaps = {};
    int count = 0;
};

Heaps FindHeaps()
{
    MemoryManager& memory = GetMemoryManager();
    Heaps found;
    auto add = [&](BaseAllocator* heap) {
        if (heap == nullptr || found.count == int(found.heaps.size()))
            return;
        for (int i = 0; i < found.count; ++i)
            if (found.heaps[size_t(i)] == heap)
                return;
        found.heaps[size_t(found.count++)] = heap;
    };
    const MemLabelId labels[] = { kMemDefault, kMemTexture, kMemSerialization, kMemTypeTree, kMemProfiler, kMemThread, kMemGfxThread };
    for (MemLabelId label : labels)
    {
        void* block = malloc_internal(16, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        BaseAllocator* owner = memory.GetAllocatorContainingPtr(block);
        if (TLSAllocator* forwarding = dynamic_cast<TLSAllocator*>(owner))
            owner = forwarding->GetCurrentAllocator();
        add(owner);
        free_alloc_internal(block, label);
    }
    add(memory.GetFallbackAllocator());
    return found;
}

// The heaps' live blocks and bytes, and the manager's total, read into fixed storage.
struct LiveTotals
{
    size_t total = 0;
    std::array<int, MemoryManager::kMaxAllocators + 3> blocks = {};
    std::array<size_t, MemoryManager::kMaxAllocators + 3> bytes = {};
    bool operator==(const LiveTotals&) const = default;
};

LiveTotals ReadLiveTotals(const Heaps& heaps)
{
    LiveTotals totals;
    totals.total = GetMemoryManager().GetTotalAllocatedMemory();
    for (int i = 0; i < heaps.count; ++i)
    {
        totals.blocks[size_t(i)] = heaps.heaps[size_t(i)]->GetNumberOfAllocations();
        totals.bytes[size_t(i)] = heaps.heaps[size_t(i)]->GetAllocatedMemorySize();
    }
    return totals;
}

std::string DescribeChange(const Heaps& heaps, const LiveTotals& before, const LiveTotals& after)
{
    std::string text;
    for (int i = 0; i < heaps.count; ++i)
        if (before.blocks[size_t(i)] != after.blocks[size_t(i)] || before.bytes[size_t(i)] != after.bytes[size_t(i)])
            text += Format("%s: %d blocks of %zu bytes, then %d of %zu\n", heaps.heaps[size_t(i)]->GetName(), before.blocks[size_t(i)],
                           before.bytes[size_t(i)], after.blocks[size_t(i)], after.bytes[size_t(i)]);
    return text;
}

void ResetCounters()
{
    s_HeapAllocations = 0;
    s_TempAllocations = 0;
    s_MainThreadMallocs = 0;
    s_OtherThreadMallocs = 0;
    s_StackCount = 0;
}

struct SteadyCase
{
    const char* name;
    bool windowed;
    const char* scene;
    const char* startedMessage;  // logged once the level's script runs; null when there is none
    bool litLevel = false;       // the scene is the lit level (LitLevelScene) followed by `scene`
};

// The sample game's level (a camera with a GUI layer, the sun, a diffuse ground and crate, smoke with
// sparks, a GUI text and texture) without its player script, with a point light and a skybox added: every camera lights its
// renderers, draws the sky and then the GUI elements. The crate starts at rest on the ground rather than
// in the air, so that its landing (the first contact, whose records the physics kit makes once) falls in
// the warm-up frames and the counted frames are the level's steady ones. Its shaders and the ground's
// procedural package are copied beside the level's text.
std::string ReplaceWords(std::string line, std::initializer_list<std::pair<const char*, const char*>> words)
{
    for (const auto& [from, to] : words)
    {
        const size_t at = line.find(from);
        EXPECT_NE(std::string::npos, at) << "the sample level's line no longer holds '" << from << "': " << line;
        if (at != std::string::npos)
            line.replace(at, std::strlen(from), to);
    }
    return line;
}

std::string LitLevelScene(const std::string& folder)
{
    const std::string sceneFolder = std::string(std::getenv("HOME")) + "/" + folder;
    std::filesystem::create_directories(sceneFolder + "/Shaders");
    std::filesystem::copy(NERIN_SAMPLE_GAME_FOLDER "/Shaders", sceneFolder + "/Shaders",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(NERIN_SAMPLE_GAME_FOLDER "/Ground.procedural", sceneFolder + "/Ground.procedural",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(sceneFolder + "/Shaders/Sky.shader") << "Shader \"Test/Sky\" { SubShader { Pass { ZWrite Off Cull Off Lighting Off "
                                                         "Color (0.3,0.6,0.1,1) } } }\n";
    std::ifstream level(NERIN_SAMPLE_GAME_FOLDER "/Level0.scene");
    std::string text, line, gameObject;
    while (std::getline(level, line))
    {
        if (line.find("script SampleGame.dll") != std::string::npos)
            continue;
        if (line.rfind("gameobject ", 0) == 0)
            gameObject = line.substr(11);
        float x, y, z;
        if (gameObject == "Crate" && std::sscanf(line.c_str(), "  position %f %f %f", &x, &y, &z) == 3)
            line = "  position " + std::to_string(x) + " 0.5 " + std::to_string(z);
        if (line.rfind("  camera ", 0) == 0)
            line += " clear 1";
        // The smoke lives briefly and both systems are capped low, so that their particle arrays (which
        // grow to every new peak count and never shrink) are at their caps by the end of the warm-up and
        // the counted frames see only the steady work: births, deaths with their spark bursts, drawing.
        if (line.rfind("  particlesystem ", 0) == 0 && gameObject == "Smoke")
            line = ReplaceWords(line, { { " lifetime 2.5 ", " lifetime 0.2 " }, { " rate 12 ", " rate 60 " }, { " maxparticles 100 ", " maxparticles 6 " } });
        if (line.rfind("  particlesystem ", 0) == 0 && gameObject == "Sparks")
            line = ReplaceWords(line, { { " maxparticles 400 ", " maxparticles 12 " } });
        text += line + "\n";
        if (line == "rendersettings")
            text += "  skybox Sky\n";
    }
    text += "gameobject Lamp\n  position 1 2 -1\n  light point color 1 0.8 0.6 1 intensity 1 range 6\n"
            "material Sky\n  shader Shaders/Sky.shader\n";
    return text;
}

const SteadyCase kSteadyCases[] = {
    { "EmptyLevel", false, "", nullptr },
    { "EmptyUpdateScript", false, "gameobject Idler\n  script SteadyFrameScripts.dll EmptyUpdate\n", "Empty update running" },
    { "WindowedEmptyUpdateScript", true, "gameobject Idler\n  script SteadyFrameScripts.dll EmptyUpdate\n", "Empty update running" },
    { "WindowedLitLevel", true, "gameobject Idler\n  script SteadyFrameScripts.dll EmptyUpdate\n", "Empty update running", true },
};

constexpr int kWarmUpFrames = 30, kCountedFrames = 1000;

class SteadyPlayerFrame : public ::testing::TestWithParam<SteadyCase>
{
};
}

TEST_P(SteadyPlayerFrame, AllocatesNothing)
{
    const SteadyCase& c = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    const std::string scene = c.litLevel ? LitLevelScene("steady game") + c.scene : std::string(c.scene);
    const std::string dataFolder = WriteOneLevelGame("steady game", scene, NERIN_STEADY_FRAME_SCRIPTS);
    ASSERT_FALSE(dataFolder.empty()) << "the writer failed";

    LogCapture log;
    SteadyFrameDelegate delegate;
    ASSERT_NO_FATAL_FAILURE(StartPlayer(dataFolder, c.windowed, delegate));
    ASSERT_TRUE(GetMemoryManager().IsInitialized());

    // At least a second of play as well as the frames, so that the lit level's particles reach their caps.
    const auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(c.litLevel ? 1 : 0);
    for (int frame = 0; frame < kWarmUpFrames || std::chrono::steady_clock::now() < warmUpEnd; ++frame)
        RunFrame(c.windowed, delegate);
    if (c.startedMessage != nullptr)
    {
        ASSERT_EQ(1, log.Count(c.startedMessage)) << "the level's script runs";
    }
    const int messagesBefore = int(log.Messages().size());

    s_MainThread = pthread_self();
    const bool hooked = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                        __sanitizer_install_malloc_and_free_hooks(&CountSystemMalloc, &CountSystemFree) != 0;
    {
        // The first call stack loads the unwinder; that must not happen while counting.
        void* frames[2];
        backtrace(frames, 2);
    }
    const Heaps heaps = FindHeaps();
    ASSERT_GE(heaps.count, 3);

    // The counters see what they are for: a string an engine library makes, and a system block.
    s_Counting = true;
    const std::string text = Format("%s", "longer than any string kept inside its own object");
    void* volatile block = std::malloc(64);
    std::free(block);
    s_Counting = false;
    ASSERT_GE(s_HeapAllocations.load(), 1) << "the memory manager's entry points are not counted";
    if (hooked)
    {
        ASSERT_GE(s_MainThreadMallocs.load(), 1) << "the allocation hook does not count";
    }
    ResetCounters();

    s_RecordSystemMallocs = !c.windowed;
    const LiveTotals before = ReadLiveTotals(heaps);
    s_Counting = true;
    for (int frame = 0; frame < kCountedFrames; ++frame)
        RunFrame(c.windowed, delegate);
    s_Counting = false;
    const LiveTotals after = ReadLiveTotals(heaps);

    std::printf("%d frames: %ld memory-manager heap allocations, %ld temporary-stack blocks, %ld mallocs on the "
                "main thread, %ld on other threads%s\n",
                kCountedFrames, s_HeapAllocations.load(), s_TempAllocations.load(), s_MainThreadMallocs.load(),
                s_OtherThreadMallocs.load(), hooked ? "" : " (mallocs not counted: no allocation hook in this build)");
    const std::string stacks = DescribeStacks();
    EXPECT_EQ(0, s_HeapAllocations.load()) << stacks;
    // The windowed frame presents, and the software GL driver makes the present's fence (a sync object,
    // one calloc) in every frame: the driver's memory, not the player's.
    if (!c.windowed)
    {
        EXPECT_EQ(0, s_MainThreadMallocs.load()) << stacks;
        EXPECT_EQ(0, s_OtherThreadMallocs.load()) << stacks;
    }
    EXPECT_EQ(before.total, after.total);
    EXPECT_TRUE(before == after) << DescribeChange(heaps, before, after);
    EXPECT_EQ(messagesBefore, int(log.Messages().size())) << "a steady frame logs nothing";
    StopPlayer();
}

INSTANTIATE_TEST_SUITE_P(Cases, SteadyPlayerFrame, ::testing::ValuesIn(kSteadyCases),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });
