#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Runtime/Caching/CachingManager.h"
#include "Tests/Support/Engine/TestPlayerInfo.h"

namespace webtest
{
    namespace
    {
        bool GameNames(std::string& company, std::string& product)
        {
            company = "My Co.";
            product = "Game: 1";
            return true;
        }
    }

    std::string FixturePath(const std::string& relative) { return std::string(NERIN_WEBSTREAM_FIXTURES) + "/" + relative; }

    std::string ReadFixture(const std::string& relative)
    {
        const std::string path = FixturePath(relative);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        return testutil::ReadFile(path);
    }

    ContainerFiles LoadContainerFiles(const std::string& name)
    {
        ContainerFiles result;
        std::istringstream manifest(ReadFixture("containers/containers.txt"));
        std::string line;
        while (std::getline(manifest, line))
        {
            std::istringstream fields(line);
            std::string crc;
            fields >> result.name >> crc;
            if (result.name != name)
                continue;
            result.crc = uint32_t(std::stoul(crc, nullptr, 16));
            std::string file;
            while (fields >> file)
            {
                result.files.push_back(file);
                result.contents.push_back(ReadFixture("containers/" + name + ".files/" + file));
            }
            return result;
        }
        ADD_FAILURE() << "no container " << name << " in containers.txt";
        return ContainerFiles();
    }

    void CacheRootTest::SetUp()
    {
        for (const char* name : { "HOME", "XDG_CACHE_HOME" })
        {
            const char* value = getenv(name);
            m_Saved.emplace_back(name, value ? value : "");
        }
        setenv("HOME", home.path.c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        root = home / "cache/Nerin-BundleCache";
        SetTestPlayerInfo(&GameNames, nullptr, nullptr);
    }

    void CacheRootTest::TearDown()
    {
        CleanupCachingManager();
        SetTestPlayerInfo(nullptr, nullptr, nullptr);
        for (const auto& saved : m_Saved)
            setenv(saved.first.c_str(), saved.second.c_str(), 1);
    }

    OtherProcessLock::OtherProcessLock(const std::string& path)
    {
        ChildProgram program;
        program.arguments = { "flock", "-x", path, "-c", "echo locked; read line" };
        program.inputPipe = true;
        std::string line;
        m_Held = m_Holder.Start(program) && m_Holder.ReadLine(line, 30) && line == "locked";
    }

    OtherProcessLock::~OtherProcessLock()
    {
        m_Holder.CloseInput();
        m_Holder.Wait();
    }

    bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<std::string> ListFilesBelow(const std::string& folder)
    {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        {
            if (entry.is_regular_file())
                files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
}
