#pragma once
// The pose of a model file as the tests read it with Assimp, independently of the writer's conversion:
// the file's first take placing the nodes (straight between position and scale keys, on the sphere
// between rotation keys), the first skinned or morphed mesh's vertices moved by its bones (or its node)
// and morph targets, in the space of the model's parent, mirrored in z (the player's left-handed frame).

#include <algorithm>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

struct ReferenceModel
{
    Assimp::Importer importer;
    const aiScene* scene = nullptr;

    explicit ReferenceModel(const std::string& path)
    {
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
        importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        if (importer.ReadFile(path, aiProcess_ValidateDataStructure) != nullptr)
            scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                                                 aiProcess_LimitBoneWeights | aiProcess_GlobalScale | aiProcess_ValidateDataStructure);
    }

    template<class Key, class Value>
    static Value Sample(const Key* keys, unsigned count, double ticks, Value (*mix)(const Value&, const Value&, float))
    {
        if (ticks <= keys[0].mTime || count == 1)
            return keys[0].mValue;
        for (unsigned k = 0; k + 1 < count; ++k)
            if (ticks < keys[k + 1].mTime)
                return mix(keys[k].mValue, keys[k + 1].mValue, float((ticks - keys[k].mTime) / (keys[k + 1].mTime - keys[k].mTime)));
        return keys[count - 1].mValue;
    }
    static aiVector3D Lerp(const aiVector3D& a, const aiVector3D& b, float t) { return a + (b - a) * t; }
    static aiQuaternion Slerp(const aiQuaternion& a, const aiQuaternion& b, float t)
    {
        aiQuaternion out;
        aiQuaternion::Interpolate(out, a, b, t);
        return out.Normalize();
    }

    aiMatrix4x4 Global(const aiNode* node, double seconds) const
    {
        const aiAnimation& take = *scene->mAnimations[0];
        const double ticks = seconds * (take.mTicksPerSecond > 0 ? take.mTicksPerSecond : 25.0);
        aiMatrix4x4 local = node->mTransformation;
        for (unsigned c = 0; c < take.mNumChannels; ++c)
        {
            const aiNodeAnim& channel = *take.mChannels[c];
            if (channel.mNodeName != node->mName)
                continue;
            aiVector3D scaling, position;
            aiQuaternion rotation;
            local.Decompose(scaling, rotation, position);
            if (channel.mNumPositionKeys > 0)
                position = Sample(channel.mPositionKeys, channel.mNumPositionKeys, ticks, Lerp);
            if (channel.mNumRotationKeys > 0)
                rotation = Sample(channel.mRotationKeys, channel.mNumRotationKeys, ticks, Slerp);
            if (channel.mNumScalingKeys > 0)
                scaling = Sample(channel.mScalingKeys, channel.mNumScalingKeys, ticks, Lerp);
            local = aiMatrix4x4(scaling, rotation, position);
        }
        return node->mParent != nullptr ? Global(node->mParent, seconds) * local : local;
    }

    const aiNode* NodeOf(const aiNode* node, unsigned mesh) const
    {
        for (unsigned i = 0; i < node->mNumMeshes; ++i)
            if (node->mMeshes[i] == mesh)
                return node;
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            if (const aiNode* found = NodeOf(node->mChildren[c], mesh))
                return found;
        return nullptr;
    }

    // The first take's morph weights of the first morphed mesh at `seconds`, one per target.
    std::vector<double> MorphWeights(double seconds) const
    {
        const aiAnimation& take = *scene->mAnimations[0];
        const double ticks = seconds * (take.mTicksPerSecond > 0 ? take.mTicksPerSecond : 25.0);
        std::vector<double> weights;
        for (unsigned c = 0; c < take.mNumMorphMeshChannels; ++c)
        {
            const aiMeshMorphAnim& channel = *take.mMorphMeshChannels[c];
            unsigned k = 0;
            while (k + 1 < channel.mNumKeys && channel.mKeys[k + 1].mTime <= ticks)
                ++k;
            const aiMeshMorphKey& a = channel.mKeys[k];
            const aiMeshMorphKey& b = channel.mKeys[std::min(k + 1, channel.mNumKeys - 1)];
            const double t = b.mTime > a.mTime ? std::clamp((ticks - a.mTime) / (b.mTime - a.mTime), 0.0, 1.0) : 0.0;
            for (unsigned i = 0; i < a.mNumValuesAndWeights; ++i)
            {
                if (weights.size() <= a.mValues[i])
                    weights.resize(a.mValues[i] + 1, 0.0);
                weights[a.mValues[i]] = a.mWeights[i] + (b.mWeights[i] - a.mWeights[i]) * t;
            }
        }
        return weights;
    }

    // The bounds the player grows by blend-shape weights (a shape's box of offsets, widened from zero,
    // times its weight, added to the mesh's box), placed by the mesh's node: in the model's parent's
    // space, mirrored in z, as a box of its eight corners.
    void MorphBounds(double seconds, aiVector3D& low, aiVector3D& high) const
    {
        unsigned index = 0;
        while (index < scene->mNumMeshes && scene->mMeshes[index]->mNumAnimMeshes == 0)
            ++index;
        const aiMesh& mesh = *scene->mMeshes[index];
        aiVector3D boxLow(1e30F, 1e30F, 1e30F), boxHigh(-1e30F, -1e30F, -1e30F);
        auto mirror = [](aiVector3D v) { return aiVector3D(v.x, v.y, -v.z); };
        for (unsigned v = 0; v < mesh.mNumVertices; ++v)
        {
            const aiVector3D p = mirror(mesh.mVertices[v]);
            boxLow = aiVector3D(std::min(boxLow.x, p.x), std::min(boxLow.y, p.y), std::min(boxLow.z, p.z));
            boxHigh = aiVector3D(std::max(boxHigh.x, p.x), std::max(boxHigh.y, p.y), std::max(boxHigh.z, p.z));
        }
        const std::vector<double> weights = MorphWeights(seconds);
        for (unsigned s = 0; s < mesh.mNumAnimMeshes && s < weights.size(); ++s)
        {
            aiVector3D deltaLow(0, 0, 0), deltaHigh(0, 0, 0);
            for (unsigned v = 0; v < mesh.mNumVertices; ++v)
            {
                const aiVector3D d = mirror(mesh.mAnimMeshes[s]->mVertices[v] - mesh.mVertices[v]);
                deltaLow = aiVector3D(std::min(deltaLow.x, d.x), std::min(deltaLow.y, d.y), std::min(deltaLow.z, d.z));
                deltaHigh = aiVector3D(std::max(deltaHigh.x, d.x), std::max(deltaHigh.y, d.y), std::max(deltaHigh.z, d.z));
            }
            boxLow += deltaLow * ai_real(weights[s]);
            boxHigh += deltaHigh * ai_real(weights[s]);
        }
        aiMatrix4x4 place = Global(NodeOf(scene->mRootNode, index), seconds);
        // The node's placement in the mirrored frame: S M S.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if ((r == 2) != (c == 2))
                    place[r][c] = -place[r][c];
        low = aiVector3D(1e30F, 1e30F, 1e30F);
        high = aiVector3D(-1e30F, -1e30F, -1e30F);
        for (int corner = 0; corner < 8; ++corner)
        {
            const aiVector3D p = place * aiVector3D(corner & 1 ? boxHigh.x : boxLow.x, corner & 2 ? boxHigh.y : boxLow.y, corner & 4 ? boxHigh.z : boxLow.z);
            low = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    }

    std::vector<aiVector3D> Pose(double seconds) const
    {
        unsigned index = 0;
        while (index < scene->mNumMeshes && scene->mMeshes[index]->mNumBones == 0 && scene->mMeshes[index]->mNumAnimMeshes == 0)
            ++index;
        const aiMesh& mesh = *scene->mMeshes[index];
        std::vector<aiVector3D> vertices(mesh.mVertices, mesh.mVertices + mesh.mNumVertices);
        const std::vector<double> morph = MorphWeights(seconds);
        for (unsigned s = 0; s < mesh.mNumAnimMeshes && s < morph.size(); ++s)
            for (unsigned v = 0; v < mesh.mNumVertices; ++v)
                vertices[v] += (mesh.mAnimMeshes[s]->mVertices[v] - mesh.mVertices[v]) * ai_real(morph[s]);
        const aiMatrix4x4 own = Global(NodeOf(scene->mRootNode, index), seconds);
        std::vector<aiVector3D> out(mesh.mNumVertices, aiVector3D(0, 0, 0));
        std::vector<float> weights(mesh.mNumVertices, 0.0F);
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
        {
            const aiBone& bone = *mesh.mBones[b];
            const aiMatrix4x4 skin = Global(scene->mRootNode->FindNode(bone.mName), seconds) * bone.mOffsetMatrix;
            for (unsigned w = 0; w < bone.mNumWeights; ++w)
            {
                out[bone.mWeights[w].mVertexId] += (skin * vertices[bone.mWeights[w].mVertexId]) * bone.mWeights[w].mWeight;
                weights[bone.mWeights[w].mVertexId] += bone.mWeights[w].mWeight;
            }
        }
        for (unsigned v = 0; v < mesh.mNumVertices; ++v)
        {
            out[v] = weights[v] > 0.0F ? out[v] / weights[v] : own * vertices[v];
            out[v].z = -out[v].z;
        }
        return out;
    }
};

