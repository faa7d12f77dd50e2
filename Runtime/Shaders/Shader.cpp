#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderParser.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

Tintcraft::IntShader* gDefaultTintcraftShader = nullptr;
const char kDefaultShaderSource[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) "
    "combine constant }}}\t \n}";
static_assert(sizeof(kDefaultShaderSource) - 1 == 150, "the default shader text is 150 bytes");

namespace
{
Shader* gDefaultShader = nullptr;

GfxDeviceRenderer CurrentRenderer()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererOpenGL;
}

// Names other shaders through the asset's dependency list and the registry.
class DependencyLookup : public Tintcraft::ShaderLookup
{
public:
    DependencyLookup(std::vector<PPtr<Shader>>& dependencies, bool baked) : m_Dependencies(dependencies), m_Baked(baked) {}
    void BeginBuild() override
    {
        if (!m_Baked)
            m_Dependencies.clear();
    }
    Tintcraft::IntShader* FindShader(const std::string& name) override
    {
        Shader* shader = FindTintcraftShader(NerinStr(name.c_str(), name.size()), m_Dependencies, m_Baked);
        return shader != nullptr ? shader->GetParsedShader() : nullptr;
    }

private:
    std::vector<PPtr<Shader>>& m_Dependencies;
    bool m_Baked;
};

Shader* ResolveShader(int instanceID)
{
    Shader* shader = PPtr<Shader>(instanceID);
    return shader;
}
}  // namespace

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ParsedShader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCollectorPass(nullptr), m_ShaderIsBaked(false),
      m_NeedsParsing(false)
{
    if (gDefaultTintcraftShader == nullptr)
    {
        Tintcraft::InitTintcraft();
        LoadDefaultTintcraftShader();
    }
    m_ParsedShader = gDefaultTintcraftShader;
    if (mode != kObjectCreateFromLoadingThread && m_ParsedShader != nullptr)
        PostLoad();
}

Shader::~Shader()
{
    if (m_ParsedShader != nullptr && m_ParsedShader != gDefaultTintcraftShader)
        NERIN_DELETE(m_ParsedShader, kMemShader);
    m_ParsedShader = nullptr;
    m_Users.clear();
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
}

bool Shader::MainThreadCleanup()
{
    if (m_ParsedShader != nullptr && m_ParsedShader != gDefaultTintcraftShader)
        m_ParsedShader->MainThreadCleanup();
    return true;
}

void Shader::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    if (m_ParsedShader == gDefaultTintcraftShader)
    {
        m_ParsedShader = nullptr;
        m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
        m_NeedsParsing = true;
    }
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
}

bool Shader::SetScript(const NerinStr& script)
{
    SetScriptDontDirty(script);
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
    return IsSupported();
}

namespace
{
// Why a shader text was refused and where: its errors, one entry each. A text without errors whose
// warnings alone say why (none of its sub-shaders can run on this device), or that says nothing, is not
// damaged: its reasons go to the console beside the "Unsupported" line, not to the error log.
void ReportRefusedShaderText(Shader& shader, const std::string& name, const ShaderErrors& errors)
{
    const bool hasErrors = errors.HasErrors();
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
    {
        if (hasErrors && error.warning)
            continue;
        std::string message = Format("Shader '%s' is refused: %s", name.c_str(), error.message.c_str());
        if (error.line > 0)
            message += Format(" at line %d", error.line);
        if (hasErrors)
            ErrorStringObject(message, &shader);
        else
            printf_console("%s\n", message.c_str());
    }
}
} // namespace

void Shader::Parse(const char* text, size_t length)
{
    m_NeedsParsing = false;
    if (m_ParsedShader != nullptr && m_ParsedShader != gDefaultTintcraftShader)
        NERIN_DELETE(m_ParsedShader, kMemShader);
    m_ParsedShader = nullptr;

    ShaderErrors errors;
    DependencyLookup lookup(m_Dependencies, m_ShaderIsBaked);
    Tintcraft::ParserShader* tree = nullptr;
    m_ParsedShader = Tintcraft::ParseShader(text, length, &lookup, &tree, errors, CurrentRenderer());
    delete tree;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_ShaderName = NerinStr(Tintcraft::g_LastParsedShaderName.c_str(), Tintcraft::g_LastParsedShaderName.size());

    if (m_ParsedShader != nullptr && !gGraphicsCaps.hasFixedFunction && gDefaultTintcraftShader != nullptr &&
        m_ParsedShader->GetSubShaderCount() > 0 && m_ParsedShader->GetActiveSubShader().GetOnlyShadowPassesLeft() &&
        gDefaultTintcraftShader->GetSubShaderCount() > 0 && gDefaultTintcraftShader->GetActiveSubShader().GetTotalPassCount() > 0)
    {
        printf_console("Unsupported: %s\n", m_ShaderName.c_str());
        m_ParsedShader->GetActiveSubShader().InsertDefaultPass(gDefaultTintcraftShader->GetActiveSubShader().GetPass(0));
    }
    if (m_ParsedShader == nullptr)
    {
        printf_console("Unsupported: %s\n", m_ShaderName.c_str());
        ReportRefusedShaderText(*this, m_ShaderName.empty() ? std::string(GetName()) : std::string(m_ShaderName.c_str()), errors);
        m_ParsedShader = gDefaultTintcraftShader;
    }
}

void Shader::PostLoad()
{
    if (m_ParsedShader == nullptr)
        return;
    m_ParsedShader->PostLoad();
    m_ShadowCasterPass = Tintcraft::FindLightModePass(*m_ParsedShader, Tintcraft::kPassShadowCaster);
    m_ShadowCollectorPass = Tintcraft::FindLightModePass(*m_ParsedShader, Tintcraft::kPassShadowCollector);
}

void Shader::ParseOnDemand()
{
    const std::string saved = Tintcraft::g_LastParsedShaderName;
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
    Tintcraft::g_LastParsedShaderName = saved;
}

bool Shader::IsSupported() const
{
    return m_ParsedShader != gDefaultTintcraftShader;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->GetActiveSubShaderIndex() : 0;
}

int Shader::GetMaximumShaderLOD() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->GetMaximumShaderLOD() : -1;
}

void Shader::RefreshUserRenderQueues()
{
    if (m_ParsedShader == nullptr)
        return;
    for (ListNode<Nerin::Material>* node = m_Users.begin(); node != m_Users.end(); node = node->GetNext())
    {
        Nerin::Material* material = node->GetData();
        if ((material->GetRawRenderQueue() & Nerin::Material::kCustomRenderQueueBit) == 0)
            material->SetRawRenderQueue(uint32_t(m_ParsedShader->GetRenderQueue()) & Nerin::Material::kRenderQueueMask);
    }
}

void Shader::SetMaximumShaderLOD(int lod)
{
    if (m_ParsedShader == nullptr || lod == m_ParsedShader->GetMaximumShaderLOD())
        return;
    m_ParsedShader->SetMaximumShaderLOD(lod);
    RefreshUserRenderQueues();
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Tintcraft::g_GlobalMaximumShaderLOD;
}

void Shader::SetGLobalMaximumShaderLOD(int lod)
{
    if (lod == Tintcraft::g_GlobalMaximumShaderLOD)
        return;
    Tintcraft::g_GlobalMaximumShaderLOD = lod;
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    for (int id : ids)
    {
        Shader* shader = ResolveShader(id);
        if (shader == nullptr || shader->m_ParsedShader == nullptr)
            continue;
        shader->m_ParsedShader->PostLoad();
        shader->RefreshUserRenderQueues();
    }
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    if (m_ParsedShader == nullptr)
        return -1;
    for (int i = 0; i < m_ParsedShader->GetSubShaderCount(); ++i)
        if (m_ParsedShader->GetSubShader(i).GetTag(tagID) == valueID && valueID != -1)
            return i;
    return -1;
}

namespace
{
// The pass at (subShader, pass), or null when the indices do not name one (or nothing is parsed).
Tintcraft::Pass* FindPass(Tintcraft::IntShader* shader, int subShader, int pass)
{
    if (shader == nullptr || subShader < 0 || subShader >= shader->GetSubShaderCount())
        return nullptr;
    Tintcraft::SubShader& sub = shader->GetSubShader(subShader);
    return pass >= 0 && pass < sub.GetTotalPassCount() ? sub.GetPass(pass) : nullptr;
}
}  // namespace

bool Shader::IsGrabPass(int subShader, int pass) const
{
    Tintcraft::Pass* found = FindPass(m_ParsedShader, subShader, pass);
    return found != nullptr && found->GetType() == Tintcraft::Pass::kPassGrab;
}

bool Shader::HasShadowCasterPass(int subShader) const
{
    if (m_ParsedShader != nullptr && subShader >= 0 && subShader < m_ParsedShader->GetSubShaderCount())
    {
        const Tintcraft::SubShader& sub = m_ParsedShader->GetSubShader(subShader);
        if (!sub.GetCastsShadows())
            return false;
        if (sub.GetShadowCasterPass() != nullptr)
            return true;
    }
    return m_ShadowCasterPass != nullptr;
}

Tintcraft::PropertySheet* Shader::MakeProperties() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->MakeProperties() : NERIN_NEW(Tintcraft::PropertySheet, kMemShader)();
}

Shader* Shader::GetDependency(const NerinStr& name)
{
    if (m_ParsedShader == nullptr)
        return nullptr;
    const std::string* shaderName = m_ParsedShader->GetDependency(std::string(name.c_str(), name.size()));
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindTintcraftShader(NerinStr(shaderName->c_str(), shaderName->size()), m_Dependencies, m_ShaderIsBaked);
}

namespace
{
bool IsDependentOnRecursive(const Shader& shader, PPtr<Shader> other, std::set<int>& visited)
{
    if (!visited.insert(shader.GetInstanceID()).second)
        return false;
    const std::vector<PPtr<Shader>>& deps = const_cast<Shader&>(shader).GetDependencies();
    for (const PPtr<Shader>& dep : deps)
        if (dep == other)
            return true;
    for (const PPtr<Shader>& dep : deps)
    {
        Shader* resolved = dep;
        if (resolved != nullptr && IsDependentOnRecursive(*resolved, other, visited))
            return true;
    }
    return false;
}
}  // namespace

bool Shader::IsDependentOn(PPtr<Shader> other) const
{
    std::set<int> visited;
    return IsDependentOnRecursive(*this, other, visited);
}

const ChannelAssigns* Shader::SetPass(int subShader, int pass, const Tintcraft::PropertySheet* props)
{
    FlushDeferredDraws();
    Tintcraft::Pass* found = FindPass(m_ParsedShader, subShader, pass);
    return found != nullptr ? found->ApplyPass(props) : nullptr;
}

const ChannelAssigns* Shader::SetShadowCasterPass(int subShader, const Tintcraft::PropertySheet* props)
{
    if (m_ParsedShader != nullptr && subShader >= 0 && subShader < m_ParsedShader->GetSubShaderCount() &&
        m_ParsedShader->GetSubShader(subShader).GetShadowCasterPass() != nullptr)
        return m_ParsedShader->GetSubShader(subShader).ApplyShadowCasterPass(props);
    return m_ShadowCasterPass != nullptr ? m_ShadowCasterPass->ApplyPass(props) : nullptr;
}

const ChannelAssigns* Shader::SetShadowCollectorPass(int subShader, const Tintcraft::PropertySheet* props)
{
    if (m_ParsedShader != nullptr && subShader >= 0 && subShader < m_ParsedShader->GetSubShaderCount() &&
        m_ParsedShader->GetSubShader(subShader).GetShadowCollectorPass() != nullptr)
        return m_ParsedShader->GetSubShader(subShader).ApplyShadowCollectorPass(props);
    return m_ShadowCollectorPass != nullptr ? m_ShadowCollectorPass->ApplyPass(props) : nullptr;
}

void Shader::AddMaterialUser(ListNode<Nerin::Material>& node)
{
    if (&node == m_Users.end())
        return;
    node.RemoveFromList();
    m_Users.push_back(node);
}

void Shader::LoadDefaultTintcraftShader()
{
    std::vector<PPtr<Shader>> dependencies;
    DependencyLookup lookup(dependencies, false);
    ShaderErrors errors;
    Tintcraft::ParserShader* tree = nullptr;
    gDefaultTintcraftShader = Tintcraft::ParseShader(kDefaultShaderSource, sizeof(kDefaultShaderSource) - 1, &lookup, &tree, errors, CurrentRenderer());
    if (!errors.IsEmpty() || gDefaultTintcraftShader == nullptr)
        ErrorString("Default Shader has errors! Something is wrong.");
    delete tree;
    if (gDefaultShader != nullptr)
    {
        gDefaultShader->m_ParsedShader = gDefaultTintcraftShader;
        gDefaultShader->PostLoad();
    }
}

void Shader::UnloadDefaultTintcraftShader()
{
    if (gDefaultTintcraftShader != nullptr)
        NERIN_DELETE(gDefaultTintcraftShader, kMemShader);
    gDefaultTintcraftShader = nullptr;
    if (gDefaultShader != nullptr)
    {
        gDefaultShader->m_ParsedShader = nullptr;
        gDefaultShader->m_ShadowCasterPass = gDefaultShader->m_ShadowCollectorPass = nullptr;
    }
}

void CleanupShaders()
{
    Shader::UnloadDefaultTintcraftShader();
    builtintex::DestroyBuiltinTexEnvs();
    Tintcraft::CleanupTintcraft();
}

Shader* Shader::GetDefault()
{
    if (gDefaultShader != nullptr)
        return gDefaultShader;
    Shader* shader = NERIN_NEW(Shader, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(shader);
    gDefaultShader = shader;
    shader->Reset();
    shader->m_ParsedShader = gDefaultTintcraftShader;
    shader->PostLoad();
    shader->SetHideFlags(13);
    return shader;
}

void Shader::DeleteAllShaders(std::vector<int>& ids)
{
    ids.clear();
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    for (int id : ids)
    {
        Shader* shader = ResolveShader(id);
        if (shader == nullptr)
            continue;
        for (ListNode<Nerin::Material>* node = shader->m_Users.begin(); node != shader->m_Users.end(); node = node->GetNext())
            node->GetData()->InvalidateDisplayLists();
        if (shader->m_ParsedShader == gDefaultTintcraftShader)
            continue;
        if (shader->m_ParsedShader != nullptr)
            NERIN_DELETE(shader->m_ParsedShader, kMemShader);
        shader->m_ParsedShader = nullptr;
        shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
        shader->m_NeedsParsing = true;
    }
}

void Shader::ForgetParsedShaders(const std::vector<int>& ids)
{
    for (int id : ids)
        if (Shader* shader = ResolveShader(id))
        {
            // Only the shared error shader can be left here, and it is gone already: nothing to free.
            shader->m_ParsedShader = nullptr;
            shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
        }
}

void Shader::RecreateAllShaders(const std::vector<int>& ids)
{
    for (int id : ids)
    {
        Shader* shader = ResolveShader(id);
        if (shader == nullptr || shader == gDefaultShader)
            continue;
        shader->Parse(shader->m_Script.c_str(), shader->m_Script.size());
        shader->PostLoad();
    }
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

Shader* FindTintcraftShader(const NerinStr& name, std::vector<PPtr<Shader>>& dependencies, bool isBaked)
{
    const std::string saved = Tintcraft::g_LastParsedShaderName;
    Shader* result = nullptr;
    if (isBaked)
    {
        const char* current = GetBackwardsCompatShaderName(name);
        for (size_t i = 0; i < dependencies.size() && result == nullptr; ++i)
        {
            if (dependencies[i].IsNull())
                continue;
            Shader* shader = dependencies[i];
            if (shader == nullptr)
                continue;
            if (shader->m_NeedsParsing)
                shader->ParseOnDemand();
            if (shader->m_ShaderName == name || (current != nullptr && shader->m_ShaderName == current))
                result = shader;
        }
        Tintcraft::g_LastParsedShaderName = saved;
        if (result == nullptr)
            return nullptr;
    }
    else
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        result = mapper != nullptr ? mapper->FindShader(name) : nullptr;
        Tintcraft::g_LastParsedShaderName = saved;
    }
    if (result != nullptr && result->m_NeedsParsing)
        result->ParseOnDemand();
    if (!isBaked && result != nullptr)
    {
        const PPtr<Shader> reference(result);
        if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
            dependencies.push_back(reference);
    }
    return result;
}

void CGProgram::SetCGProgram(const NerinStr& text)
{
    m_CGProgram = text;
    const size_t slash = text.rfind('/');
    m_CGProgramName = slash == NerinStr::npos ? text : text.substr(slash + 1);
}

NERIN_IMPLEMENT_CLASS(Shader, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Shader)
INSTANTIATE_TEMPLATE_TRANSFER(Shader)
NERIN_IMPLEMENT_CLASS(CGProgram, nullptr, nullptr, nullptr)

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Shaders/ComputeShader.h"

void AddShaderClassesToRegistry()
{
    AddImplementedClass(ClassID(Shader), &Shader::RegisterClass, &RegisterClass_Shader);
    AddImplementedClass(ClassID(CGProgram), &CGProgram::RegisterClass, &RegisterClass_CGProgram);
    AddImplementedClass(ClassID(ScriptMapper), &ScriptMapper::RegisterClass, &RegisterClass_ScriptMapper);
    AddImplementedClass(ClassID(ComputeShader), &ComputeShader::RegisterClass, &RegisterClass_ComputeShader);
    AddImplementedClass(ClassID(Material), &Nerin::Material::RegisterClass, &RegisterClass_Material);
}
