#include "Runtime/Player/CaptureScreenshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureSettings.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const int kMaxSuperSize = 16;

    bool s_HasQueuedPath = false;
    std::string s_QueuedPath;
    int s_CaptureSuperSize = 0;
    Thread s_WriterThread;

    struct ScreenshotJob
    {
        std::string path;
        std::unique_ptr<Image> image;
    };

    void WriteScreenshot(ScreenshotJob& job)
    {
        job.image->ReformatImage(job.image->GetWidth(), job.image->GetHeight(), kTexFormatRGB24);
        if (!ConvertImageToPNGFile(*job.image, job.path.c_str()))
            ErrorString("Failed to store screen shot");
    }

    void* WriteImageAsyncThread(void* data)
    {
        std::unique_ptr<ScreenshotJob> job(static_cast<ScreenshotJob*>(data));
        WriteScreenshot(*job);
        return nullptr;
    }

    void HandToWriter(const std::string& path, std::unique_ptr<Image> image)
    {
        s_WriterThread.WaitForExit();
        ScreenshotJob* job = new ScreenshotJob{path, std::move(image)};
        if (!s_WriterThread.Run(&WriteImageAsyncThread, job))
        {
            // No thread to be had: the file is written here instead.
            WriteImageAsyncThread(job);
        }
    }

    // The window's rectangle: where cameras render, else the screen's size.
    void GetCaptureWindowRect(float& x, float& y, int& width, int& height)
    {
        x = 0.0F;
        y = 0.0F;
        width = 0;
        height = 0;
        if (IRenderManager* renderer = GetIRenderManager())
        {
            float w = 0.0F, h = 0.0F;
            renderer->GetWindowRect(x, y, w, h);
            width = int(w);
            height = int(h);
        }
        else if (IScreenManager* screen = GetIScreenManager())
        {
            width = screen->GetWidth();
            height = screen->GetHeight();
        }
    }

    bool ReadCaptureWindow(float x, float y, int width, int height, Image& image)
    {
        return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(int(x), int(y), width, height, image.GetImageData());
    }

    struct SavedTextureBias
    {
        int instanceID;
        float bias;
    };

    void TakeSuperSizedShot(const std::string& path, float x, float y, int width, int height, int n)
    {
        std::unique_ptr<Image> result(new Image(width * n, height * n, kTexFormatRGBA32));
        if (result->GetImageData() == nullptr)
        {
            // The heap could not give the shot's pixels (an address-space limit leaves little room).
            ErrorString(Format("Application.CaptureScreenshot: the %d x %d pixels of a shot %d times the screen's size could not be allocated; "
                               "'%s' is not written",
                               width * n, height * n, n, path.c_str()));
            return;
        }
        Image sample(width, height, kTexFormatRGBA32);
        IRenderManager* renderer = GetIRenderManager();
        if (renderer != nullptr)
            renderer->BeginShiftedRendering();

        // Samples a fraction of a pixel apart read the textures a mip level finer.
        std::vector<SavedTextureBias> biases;
        std::vector<Object*> textures;
        Object::FindObjectsOfType(ClassID(Texture), &textures);
        const float extraBias = -1.0F - std::log2(float(n));
        for (Object* object : textures)
        {
            Texture* texture = static_cast<Texture*>(object);
            biases.push_back({texture->GetInstanceID(), texture->GetMipMapBias()});
            if (texture->HasMipMap())
                texture->SetMipMapBias(texture->GetMipMapBias() + extraBias);
            texture->ApplySettings();
        }
        int minAniso = 0, maxAniso = 0;
        TextureSettings::GetAnisoLimits(minAniso, maxAniso);
        TextureSettings::SetAnisoLimits(16, 16);

        const size_t samplePixelBytes = 4;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                const float offsetX = float(i) / float(n) - 0.5F;
                const float offsetY = float(j) / float(n) - 0.5F;
                if (renderer != nullptr)
                    renderer->RenderShifted(offsetX, offsetY);
                // Each sample holds the whole picture: the GUI is painted over every one.
                SendEngineEvent(EngineEvent::GUIRepaint);
                // A failed read-back leaves that sample as it was; the shot goes on.
                ReadCaptureWindow(x, y, width, height, sample);
                for (int row = 0; row < height; ++row)
                {
                    const uint8_t* source = sample.GetImageData() + size_t(row) * sample.GetRowBytes();
                    uint8_t* target = result->GetImageData() + size_t(row * n + j) * result->GetRowBytes();
                    for (int column = 0; column < width; ++column)
                        std::memcpy(target + (size_t(column) * n + i) * samplePixelBytes, source + size_t(column) * samplePixelBytes,
                                    samplePixelBytes);
                }
            }

        TextureSettings::SetAnisoLimits(minAniso, maxAniso);
        for (const SavedTextureBias& saved : biases)
            if (Texture* texture = dynamic_cast<Texture*>(Object::IDToPointerNoThreadCheck(saved.instanceID)))
            {
                texture->SetMipMapBias(saved.bias);
                texture->ApplySettings();
            }
        if (renderer != nullptr)
            renderer->EndShiftedRendering();
        HandToWriter(path, std::move(result));
    }
}

void QueueScreenshot(const std::string& path, int superSize)
{
    s_QueuedPath = PathToAbsolutePath(path);
    s_HasQueuedPath = true;
    s_CaptureSuperSize = std::clamp(superSize, 0, kMaxSuperSize);
}

bool IsScreenshotQueued() { return s_HasQueuedPath; }

int GetQueuedScreenshotSuperSize() { return s_CaptureSuperSize; }

void UpdateCaptureScreenshot()
{
    if (!s_HasQueuedPath)
        return;
    const std::string path = s_QueuedPath;
    const int n = s_CaptureSuperSize;
    s_HasQueuedPath = false;
    s_QueuedPath.clear();

    float x = 0.0F, y = 0.0F;
    int width = 0, height = 0;
    GetCaptureWindowRect(x, y, width, height);
    if (width <= 0 || height <= 0)
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    if (n >= 2)
    {
        TakeSuperSizedShot(path, x, y, width, height, n);
        return;
    }
    std::unique_ptr<Image> image(new Image(width, height, kTexFormatRGBA32));
    if (!ReadCaptureWindow(x, y, width, height, *image))
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    HandToWriter(path, std::move(image));
}

void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height)
{
    float windowX = 0.0F, windowY = 0.0F;
    int windowWidth = 0, windowHeight = 0;
    GetCaptureWindowRect(windowX, windowY, windowWidth, windowHeight);
    if (width <= 0 || height <= 0)
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    ScreenshotJob job{PathToAbsolutePath(path), std::unique_ptr<Image>(new Image(width, height, kTexFormatRGBA32))};
    if (!ReadCaptureWindow(windowX + float(x), windowY + float(y), width, height, *job.image))
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    WriteScreenshot(job);
}

void FinishAllCaptureScreenshot()
{
    s_WriterThread.WaitForExit();
}
