// State packing of 1,000 Transform views per send, each delta-coded against its last sent state: views
// packed per second while every view moves (each position changes) and while none does, with the bits
// one unchanged view costs (10: one change bit per float).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Runtime/Network/StateSerializers.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kViews = 1000;

struct Views
{
    std::vector<Transform*> transforms;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<uint8_t> scratch;
};

Views& MakeViews()
{
    static Views* s_Views = [] {
        static const EngineModule* const kModules[] = { &kNetworkingModule };
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelClassesOnly);
        Views* views = new Views;
        for (int i = 0; i < kViews; ++i)
        {
            Nerin::GameObject* object = CreateGameObject("view", "Transform", nullptr);
            views->transforms.push_back(object->QueryTransform());
            views->sent.emplace_back();
        }
        return views;
    }();
    return *s_Views;
}

void PackAll(Views& views, BitStream& stream, size_t& bits)
{
    bits = 0;
    for (int i = 0; i < kViews; ++i)
    {
        stream.Reset();
        std::vector<uint8_t>& sent = views.sent[size_t(i)];
        BitstreamPacker packer(stream, &views.scratch, sent.data(), int(sent.size()), false);
        PackTransform(*views.transforms[size_t(i)], packer);
        sent.swap(views.scratch);
        bits += stream.GetNumberOfBitsUsed();
    }
}

void BM_PackMovingTransformViews(benchmark::State& state)
{
    Views& views = MakeViews();
    BitStream stream;
    size_t bits = 0;
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0F;
        for (Transform* t : views.transforms)
            t->SetLocalPosition(Vector3f(x, 0.5F * x, 0));
        PackAll(views, stream, bits);
    }
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["bitsPerView"] = double(bits) / kViews;
}
BENCHMARK(BM_PackMovingTransformViews);

void BM_PackUnchangedTransformViews(benchmark::State& state)
{
    Views& views = MakeViews();
    BitStream stream;
    size_t bits = 0;
    PackAll(views, stream, bits);
    for (auto _ : state)
        PackAll(views, stream, bits);
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["bitsPerView"] = double(bits) / kViews;
}
BENCHMARK(BM_PackUnchangedTransformViews);
}

NERIN_BENCHMARK_MAIN();
