#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"

namespace
{
void WriteClear(ThreadedStreamBuffer& queue, float r, float g, float b)
{
    queue.WriteValueType<uint32_t>(kGfxCmd_Clear, 4);
    GfxCmdClear clear = {kGfxClearColor, {r, g, b, 1.0f}, 1.0f, 0};
    queue.WriteValueType(clear);
}

void WriteAndWait(GfxDeviceWorker& worker, ThreadedStreamBuffer& queue, uint32_t command)
{
    queue.WriteValueType<uint32_t>(command, 4);
    queue.WriteSubmitData();
    worker.WaitForSignal();
}

// One pixel read through the stream by the render thread.
gltest::Pixel CaptureOnRenderThread(GfxDeviceWorker& worker, ThreadedStreamBuffer& queue)
{
    uint8_t rgba[4] = {};
    bool success = false;
    queue.WriteValueType<uint32_t>(kGfxCmd_CaptureScreenshot, 4);
    GfxCmdCaptureScreenshot capture = {8, 8, 1, 1, rgba, &success};
    queue.WriteValueType(capture);
    queue.WriteSubmitData();
    worker.WaitForSignal();
    EXPECT_TRUE(success);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}
} // namespace

// The context follows the device's ownership: the render thread draws after taking it, the main thread
// reads the same framebuffer after the render thread gave it up, and the render thread takes it back.
TEST(GfxDeviceWorkerGL, OpenGLContextMovesWithTheDeviceOwnership)
{
    ASSERT_TRUE(gltest::EnsureDevice());
    GfxDeviceGL* device = gltest::Device();
    gltest::ResetScene(*device);
    ThreadedStreamBuffer queue(ThreadedStreamBuffer::kModeThreaded, 1024 * 1024);
    {
        GfxDeviceWorker worker(4, &queue);
        ASSERT_EQ(worker.StartupWithDevice(device, true), device);
        EXPECT_EQ(GetCurrentPlatformContext(), nullptr) << "the main thread gave the context to the render thread";

        WriteClear(queue, 1.0f, 0.0f, 0.0f);
        gltest::Pixel red = CaptureOnRenderThread(worker, queue);
        EXPECT_EQ(red.r, 255);
        EXPECT_EQ(red.g, 0);

        WriteAndWait(worker, queue, kGfxCmd_ReleaseThreadOwnership);
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        gltest::ExpectPixel(8, 8, {255, 0, 0, 255}, 0);
        const float blue[4] = {0, 0, 1, 1};
        device->Clear(kGfxClearColor, blue, 1.0f, 0);
        device->ReleaseThreadOwnership();
        WriteAndWait(worker, queue, kGfxCmd_AcquireThreadOwnership);

        gltest::Pixel seen = CaptureOnRenderThread(worker, queue);
        EXPECT_EQ(seen.b, 255) << "the main thread's clear reached the driver before the hand-over";
        WriteClear(queue, 0.0f, 1.0f, 0.0f);
        gltest::Pixel green = CaptureOnRenderThread(worker, queue);
        EXPECT_EQ(green.g, 255);

        WriteAndWait(worker, queue, kGfxCmd_Quit);
        // Destroying the worker takes the device back to this thread and destroys it.
    }
    SetGfxDevice(nullptr);
    gltest::Device() = nullptr;
}
