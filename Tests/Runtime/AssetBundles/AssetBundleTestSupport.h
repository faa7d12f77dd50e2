#pragma once
// Shared help of the asset bundle tests: the object model with the program's modules and a persistent
// manager per test (AssetBundleTest), and bundle files: serialized files written with the data-folder
// writer and wrapped in an uncompressed container by make_raw_bundle.py.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Tests/Support/PythonScript/PythonScript.h"

class NerinWebStream;

namespace BundleTest
{
    // Each test starts with a fresh persistent manager and no preload manager, and ends with every object
    // it left destroyed.
    class AssetBundleTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;
    };

    // One file of a bundle: its name in the bundle's directory and its bytes.
    struct BundleFile
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };

    // A bundle file of one serialized file "CAB-test" that holds (local IDs in brackets):
    //   [1] the AssetBundle: "assets/cube.prefab" -> Cube (preload run: Cube's objects [2], [3]),
    //       "assets/both" -> Cube, then the Sphere game object [4] (preload run cut by the table's end),
    //       main asset Sphere (preload run [4], [5]);
    //   [2] game object "Cube" with [3] its transform; [4] game object "Sphere" with [5] its transform.
    // `withBundleObject` false leaves the AssetBundle out.
    struct SampleBundleOptions
    {
        std::string fileName = "CAB-test";
        bool withBundleObject = true;
        uint32_t runtimeCompatibility = 1;
        std::vector<AssetBundleScriptInfo> scripts;
        AssetBundle::ClassCompatibility classes;
    };
    BundleFile MakeSampleBundleFile(const SampleBundleOptions& options = SampleBundleOptions());

    // Writes the container (through the Python script) into the run's folder and returns its path.
    // `options` are make_raw_bundle.py's ("--web", "--web --declare=N").
    std::string WriteRawBundle(PythonScriptRun& run, const std::string& containerName, const std::vector<BundleFile>& files,
                               const std::string& options = std::string());

    // One reference to a stream fed with all the bytes at once, decompressed before it is handed out.
    class FedStream
    {
    public:
        explicit FedStream(const std::vector<uint8_t>& bytes);
        ~FedStream();
        FedStream(const FedStream&) = delete;
        FedStream& operator=(const FedStream&) = delete;
        NerinWebStream* Get() const { return m_Stream; }

    private:
        NerinWebStream* m_Stream;
    };

    // The loaded game object of that name, or null.
    Nerin::GameObject* FindGameObject(const std::string& name);
    // Every object currently loaded, as instance IDs.
    std::vector<int> LoadedInstanceIDs();
    std::vector<uint8_t> ReadFile(const std::string& path);
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
}
