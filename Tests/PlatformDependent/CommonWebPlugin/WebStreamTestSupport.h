#pragma once
// Shared by the web stream and bundle cache tests: the fixture files (MakeWebStreamFixtures.py), a cache
// root of its own per test with a game's names installed, and a lock held by another process (util-linux
// flock, standing for a second player).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace webtest
{
    inline const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

    // A file of the fixture folder, e.g. "containers/mixed.nerinraw".
    std::string FixturePath(const std::string& relative);
    std::string ReadFixture(const std::string& relative);

    struct ContainerFiles
    {
        std::string name;
        uint32_t crc = 0;
        std::vector<std::string> files;
        // The bytes each file must have, in directory order.
        std::vector<std::string> contents;
    };
    // The good containers of containers.txt, by name ("mixed", "exact262144", "small").
    ContainerFiles LoadContainerFiles(const std::string& name);

    // Points XDG_CACHE_HOME (and HOME) at a fresh folder, installs the player names "My Co." and
    // "Game: 1", and destroys the caching manager at the end, so that each test starts from an empty
    // cache root.
    class CacheRootTest : public ::testing::Test
    {
    protected:
        testutil::TempFolder home;
        std::string root;

        void SetUp() override;
        void TearDown() override;

    private:
        std::vector<std::pair<std::string, std::string>> m_Saved;
    };

    // Holds an exclusive flock on a file from another process until destroyed.
    class OtherProcessLock
    {
    public:
        explicit OtherProcessLock(const std::string& path);
        ~OtherProcessLock();
        OtherProcessLock(const OtherProcessLock&) = delete;
        OtherProcessLock& operator=(const OtherProcessLock&) = delete;
        bool IsHeld() const { return m_Held; }

    private:
        ChildProcess m_Holder;
        bool m_Held = false;
    };

    // Sets what memory streams may decompress into memory for the scope, then restores the automatic
    // limit.
    class DecompressionLimit
    {
    public:
        explicit DecompressionLimit(uint64_t bytes) { SetMaximumDecompressedMemory(bytes); }
        ~DecompressionLimit() { SetMaximumDecompressedMemory(0); }
        DecompressionLimit(const DecompressionLimit&) = delete;
        DecompressionLimit& operator=(const DecompressionLimit&) = delete;
    };

    // Polls the condition until it holds, at most 30 seconds; whether it held.
    bool WaitUntil(const std::function<bool()>& condition);

    // Every regular file below the folder, as paths relative to it.
    std::vector<std::string> ListFilesBelow(const std::string& folder);
}
