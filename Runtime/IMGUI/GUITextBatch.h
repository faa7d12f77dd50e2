#pragma once
// GUITextBatch: consecutive GUI texts drawn as one. GUIStyle::RenderText hands each text's layout here
// with the place its origin goes; the glyph quads are copied, moved there, into one vertex list while
// the texts share the font texture, the projection and the viewport. A text is drawn with the view
// matrix set to its move, which leaves the world matrix at identity: the list is drawn under identity.
// The list is drawn with the text material, in one draw per pass, before anything else draws or
// changes the device state (the batch arms the device's deferred draws, Runtime/GfxDevice/DeferredDraws.h),
// before the clip rectangle or the clip stack's matrices change, and at the end of every OnGUI. The one
// draw let ahead of the texts held is a style background that keeps clear of all of them
// (GUITextBatchBypass): the picture is that of drawing each text where it comes. Main thread only,
// during repaint.

class TextMeshGenerator2;
class Texture;
class Vector2f;
class Rectf;

// Adds the text laid out by generator with its origin at offset, in the texture given; false when it
// cannot (no device): the caller draws it alone, after FlushGUITextBatch.
bool AddToGUITextBatch(TextMeshGenerator2& generator, Texture* texture, const Vector2f& offset);
// Draws the texts held, if any, and empties the batch.
void FlushGUITextBatch();
// Empties the batch without drawing (shutdown).
void ClearGUITextBatch();

// Lets one draw that covers at most rect (GUI pixels under the device's current projection and
// viewport) go before the texts held, which stay held, when its rectangle keeps clear of every one of
// them and the device draws under the texts' projection and viewport with identity view and world
// matrices: the two write no pixel in common, so the picture is that of drawing in order. Otherwise,
// or with no texts held, the draw flushes the batch as any other. Scoped around the draw.
class GUITextBatchBypass
{
public:
    explicit GUITextBatchBypass(const Rectf& rect);
    ~GUITextBatchBypass();
    GUITextBatchBypass(const GUITextBatchBypass&) = delete;
    GUITextBatchBypass& operator=(const GUITextBatchBypass&) = delete;

private:
    bool m_IsHolding = false;
};
