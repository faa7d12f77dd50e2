#include "Runtime/Filters/RenderersModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Interfaces/IParticleSystemRendering.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    // How the batch renderer reaches the renderers: single draws through the renderer's Render, runs of
    // mesh renderers through MeshRenderer::RenderMultiple, runs of particle-system renderers through the
    // particle systems' rendering service (without it they count as mesh particles and draw alone).
    class RendererBatchDraws : public IBatchRendererDraws
    {
    public:
        int GetRendererType(const BaseRenderer& renderer) override { return int(renderer.GetRendererType()); }
        int GetParticleRenderMode(const BaseRenderer& renderer) override
        {
            IParticleSystemRendering* particles = GetIParticleSystemRendering();
            return particles != nullptr ? particles->GetRenderMode(renderer) : kParticleRenderModeMesh;
        }
        void RenderSingle(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f& xform,
                          int transformType) override
        {
            SetupObjectMatrix(xform, transformType);
            renderer.Render(subsetIndex, channels);
        }
        void RenderMultiple(int rendererType, const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) override
        {
            if (rendererType == kBatchRendererTypeMesh)
                MeshRenderer::RenderMultiple(instances, count, channels);
            else if (rendererType == kBatchRendererTypeParticleSystem)
                if (IParticleSystemRendering* particles = GetIParticleSystemRendering())
                    particles->RenderMultiple(instances, count, channels);
        }
    };
    RendererBatchDraws s_BatchDraws;

    // How libraries that build their own meshes (text) draw them and hand them to a mesh renderer.
    class RendererMeshRendering : public IMeshRendering
    {
    public:
        void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex) override
        {
            DrawUtil::DrawMeshRaw(channels, mesh, subMeshIndex);
        }
        void SetMeshRendererSharedMesh(Nerin::GameObject& gameObject, Mesh& mesh) override
        {
            if (Nerin::Component* renderer = gameObject.QueryComponentExactTypeImplementation(ClassID(MeshRenderer)))
                static_cast<MeshRenderer*>(renderer)->SetSharedMesh(PPtr<Mesh>(&mesh));
        }
    };
    RendererMeshRendering s_MeshRendering;

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices,
         [](const EngineEventArgs&)
         {
             SetIBatchRendererDraws(&s_BatchDraws);
             SetIMeshRendering(&s_MeshRendering);
         }},
    };
}

void AddRendererClassesToRegistry()
{
    AddImplementedClass(ClassID(Renderer), &Renderer::RegisterClass, &RegisterClass_Renderer);
    AddImplementedClass(ClassID(MeshRenderer), &MeshRenderer::RegisterClass, &RegisterClass_MeshRenderer);
    AddImplementedClass(ClassID(MeshFilter), &MeshFilter::RegisterClass, &RegisterClass_MeshFilter);
    AddImplementedClass(ClassID(Pipeline), &Pipeline::RegisterClass, &RegisterClass_Pipeline);
}

const EngineModule kRenderersModule = {
    .name = "Renderers",
    .addClasses = &AddRendererClassesToRegistry,
    .events = kEvents,
};
