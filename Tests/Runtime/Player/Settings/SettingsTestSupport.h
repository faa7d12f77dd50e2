#pragma once
// Shared set-up of the settings, time and module tests: the class registry is built once per process
// with this library's classes, plus log capture, a hand-written byte stream and recording stand-ins for
// the interfaces the settings managers call.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Interfaces/ILODGroupManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenResolutionRequests.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/LogCapture.h"

class Object;

// Reads `object` from native-order or byte-swapped bytes; false when the reader ran out of data or
// stopped before their end.
bool StreamRead(Object& object, const Bytes& bytes, bool swapped);
// Writes `object` in native byte order.
std::vector<uint8_t> StreamWrite(Object& object);
// Reads `object` through the tolerant reader, with a stored tree made from the object's own class.
bool SafeReadWithOwnTree(Object& object, const Bytes& bytes);
// Reads `object` through the tolerant reader from bytes laid out as `stored` says.
bool SafeReadWithTree(Object& object, const TypeTree& stored, const Bytes& bytes, TransferInstructionFlags flags = kNoTransferInstructionFlags);

// The stored tree of an older layout, described by a stand-in structure with its own Transfer.
template<class Layout>
TypeTree BuildStoredTree(Layout& layout, const char* rootType)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &layout, int(sizeof(layout)));
    proxy.BeginTransfer("Base", rootType, reinterpret_cast<char*>(&layout), kNoTransferFlags);
    layout.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

class FakePlayerPrefs : public IPlayerPrefs
{
public:
    FakePlayerPrefs() { SetIPlayerPrefs(this); }
    ~FakePlayerPrefs() override { SetIPlayerPrefs(nullptr); }
    int GetInt(const std::string& key, int defaultValue) override
    {
        std::map<std::string, int>::iterator found = m_Values.find(key);
        return found == m_Values.end() ? defaultValue : found->second;
    }
    void SetInt(const std::string& key, int value) override { m_Values[key] = value; }
    std::map<std::string, int> m_Values;
};

class RecordingLODGroupManager : public ILODGroupManager
{
public:
    RecordingLODGroupManager() { SetILODGroupManager(this); }
    ~RecordingLODGroupManager() override { SetILODGroupManager(nullptr); }
    void SetLODBias(float bias) override { m_Bias = bias; }
    void SetMaximumLODLevel(int level) override { m_MaximumLODLevel = level; }
    float m_Bias = -1.0F;
    int m_MaximumLODLevel = -1;
};

class RecordingScreen : public IScreenResolutionRequests
{
public:
    struct Request
    {
        int width, height;
        bool fullScreen;
        int refreshRate;
    };
    RecordingScreen() { SetIScreenResolutionRequests(this); }
    ~RecordingScreen() override { SetIScreenResolutionRequests(nullptr); }
    int GetRequestedWidth() const override { return m_RequestedWidth; }
    int GetRequestedHeight() const override { return m_RequestedHeight; }
    int GetWidth() const override { return 800; }
    int GetHeight() const override { return 600; }
    int GetCurrentRefreshRate() const override { return 75; }
    bool IsFullScreen() const override { return true; }
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        m_Requests.push_back({width, height, fullScreen, refreshRate});
    }
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    std::vector<Request> m_Requests;
};
