#pragma once
// Draws objects with one replacement shader instead of their own: for each slot the sub-shader of the
// replacement whose tag value equals the tag value of the slot's own shader (sub-shader 0 for an empty
// tag). No lights, lightmaps, shadows, batching or camera renderables; every pass is its own draw. Each
// call builds a temporary list and frees it. Main thread.

#include <string>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

struct RODataReplacement
{
    float sortDistance;
    int subShaderIndex;
    Nerin::Material* material;
    VisibleNode* visibleNode;
    Shader* shader;
    int materialSlot;
};

void RenderSceneShaderReplacement(RenderObjectDataContainer& objects, Shader* shader, const std::string& tag);
void RenderSceneShaderReplacement(const VisibleNodes& nodes, Shader* shader, const std::string& tag);
