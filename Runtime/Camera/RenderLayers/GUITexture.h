#pragma once
// GUITexture (class 131): the GUI element that shows a texture in a camera's viewport. The transform's
// world position and lossy scale place a box in viewport units, the pixel inset moves and enlarges it
// in pixels, and the four borders keep the texture's edges at their pixel size while the middle
// stretches (a nine-slice grid; borders larger than the box cross over, nothing is clamped). The
// element keeps one reference to a property sheet of the GUI shader with its texture, rebuilt when the
// texture or colour is set, after load, and when the texture's data size or mip limit changes between
// draws. Without a resolvable texture nothing is drawn. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"

class Texture;
namespace Tintcraft
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    NERIN_DECLARE_OBJECT(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE(GUITexture)
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return CalculateDrawBox(cameraRect); }

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom);
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }

    // The box in pixels relative to the camera's lower left corner.
    Rectf CalculateDrawBox(const Rectf& cameraRect) const;
    // The sheet the element draws with; null until a texture made one.
    Tintcraft::PropertySheet* GetSheet() const { return m_Sheet; }

    static void InitializeClass() {}
    static void CleanupClass();

private:
    void BuildSheet();
    // The nine-slice grid of the box with the element's sheet.
    void DrawGUITexture(const Rectf& box);
    void CacheTextureSize(const Texture* texture);

    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    Tintcraft::PropertySheet* m_Sheet;  // one reference owned
    int m_CachedWidth;
    int m_CachedHeight;
    int m_CachedMipLimit;
};

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", TransferMetaFlags(2048));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(2048));
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

void RegisterClass_GUITexture();
