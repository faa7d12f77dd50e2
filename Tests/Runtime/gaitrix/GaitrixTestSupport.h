#pragma once
// Shared helpers of the animation core library tests: an allocator over the C heap that tracks live
// blocks and can refuse requests, GLM conversions, byte tables written by hand, and running the
// reference scripts (numpy, scipy, zlib) beside the tests with Debian's Python.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/Serialize/Blobification/BlobAllocator.h"
#include "Runtime/gaitrix/generic/float4.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace gaitrixtest
{
// Blocks from the C heap; the budget-th and later requests fail. Deallocate checks the block is live.
class TrackingAllocator final : public gaitrix::memory::Allocator
{
public:
    explicit TrackingAllocator(int budget = 1 << 30) : m_Budget(budget) {}
    ~TrackingAllocator()
    {
        for (void* p : m_Live)
            std::free(p);
    }
    void* Allocate(size_t size, size_t alignment) override
    {
        ++m_Requests;
        if (m_Requests > m_Budget)
            return nullptr;
        void* p = nullptr;
        if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
            return nullptr;
        // Garbage, so that a record read before it is written shows.
        std::memset(p, 0xCD, size);
        m_Live.insert(p);
        return p;
    }
    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        EXPECT_EQ(1u, m_Live.erase(p)) << "a block given back twice or never allocated";
        std::free(p);
    }
    void Profile(size_t size, size_t count, size_t alignment, const char* typeName, const char* file, int line) override
    {
        ++m_Profiles;
        m_LastTypeName = typeName;
    }
    size_t LiveCount() const { return m_Live.size(); }
    int Requests() const { return m_Requests; }
    int Profiles() const { return m_Profiles; }
    std::string m_LastTypeName;

private:
    int m_Budget;
    int m_Requests = 0;
    int m_Profiles = 0;
    std::set<void*> m_Live;
};

// Deterministic random input shared by the test files.
inline std::mt19937& Random()
{
    static std::mt19937 random(75);
    return random;
}
inline float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Random()); }
inline math::float4 RandomRotation()
{
    return math::normalise(math::float4(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)));
}

inline glm::quat ToGlm(const math::float4& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline glm::vec3 ToGlm3(const math::float4& v) { return glm::vec3(v.x, v.y, v.z); }
inline math::float4 FromGlm(const glm::quat& q) { return math::float4(q.x, q.y, q.z, q.w); }
inline math::float4 FromGlm(const glm::vec3& v) { return math::float4(v.x, v.y, v.z, 0.0F); }

inline void ExpectNear4(const math::float4& actual, const math::float4& expected, float tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what << " w";
}
// q and -q are the same rotation.
inline void ExpectSameRotation(const math::float4& actual, const math::float4& expected, float tolerance, const std::string& what = "")
{
    float sign = math::dot(actual, expected) < 0.0F ? -1.0F : 1.0F;
    ExpectNear4(actual, expected * sign, tolerance, what);
}

// A file path in the test program's temporary home folder, which goes with the program.
inline std::string TempPath(const std::string& name)
{
    const char* home = std::getenv("HOME");
    std::filesystem::path dir = std::filesystem::path(home != nullptr && *home ? home : std::filesystem::temp_directory_path().c_str()) / "gaitrix-tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Runs one of the reference scripts with the arguments (shell words); true when it exits 0.
inline bool RunReferenceScript(const std::string& script, const std::string& arguments)
{
    const std::string command = std::string("exec /usr/bin/python3 ") + NERIN_GAITRIX_TEST_SCRIPTS + "/" + script + " " + arguments;
    return RunChildProgram({ .arguments = { "/bin/sh", "-c", command }, .inheritOutput = true }).Succeeded();
}

inline std::vector<double> ReadNumbers(const std::string& path)
{
    std::ifstream in(path);
    std::vector<double> values;
    std::string token;
    while (in >> token)
        values.push_back(std::strtod(token.c_str(), nullptr));
    return values;
}
}
