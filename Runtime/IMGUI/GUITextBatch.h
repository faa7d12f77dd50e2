#pragma once
// GUITextBatch: consecutive GUI texts drawn as one. GUIStyle::RenderText hands each text's layout here
// with the place its origin goes; the glyph quads are copied, moved there, into one vertex list while
// the texts share the font texture, the projection and the viewport. A text is drawn with the view
// matrix set to its move, which leaves the world matrix at identity: the list is drawn under identity.
// The list is drawn with the text material, in one draw per pass, before anything else draws or
// changes the device state (the batch arms the device's deferred draws, Runtime/GfxDevice/DeferredDraws.h),
// before the clip rectangle or the clip stack's matrices change, and at the end of every OnGUI: the
// picture and the order of the draws are those of drawing each text where it comes. Main thread only,
// during repaint.

class TextMeshGenerator2;
class Texture;
class Vector2f;

// Adds the text laid out by generator with its origin at offset, in the texture given; false when it
// cannot (no device): the caller draws it alone, after FlushGUITextBatch.
bool AddToGUITextBatch(TextMeshGenerator2& generator, Texture* texture, const Vector2f& offset);
// Draws the texts held, if any, and empties the batch.
void FlushGUITextBatch();
// Empties the batch without drawing (shutdown).
void ClearGUITextBatch();
