// Tearing of a kit cloth (ClothBody.h): a node at a stretched link splits, the triangles ahead of it going
// with the copy; a node pulled off its tearable attachment's point is let go.

#include "Runtime/PhysicsKit/ClothBody.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>

namespace physkit
{
namespace
{
    int IndexOf(const btSoftBody& body, const btSoftBody::Node* node) { return int(node - &body.m_nodes[0]); }

} // namespace

// The pull on a node is how far the cloth has drawn it from its anchor point, against the length of its
// links: past (attachment tear factor - 1) times their mean rest length the attachment lets go of it for
// good. At a factor of 1 (or less) the least pull tears it; NaN never does.
void ClothBody::TearPulledAttachments()
{
    const float factor = m_Desc.attachmentTearFactor;
    if (std::isnan(factor))
        return;
    const float slack = std::max(factor - 1.0F, 0.0F);
    btSoftBody& cloth = *m_Body;
    const size_t before = m_Attachments.size();
    for (size_t i = 0; i < m_Attachments.size();)
    {
        const Attachment& attachment = m_Attachments[i];
        const btRigidBody* anchorBody = attachment.tearable ? AnchorBodyOf(attachment) : nullptr;
        if (anchorBody == nullptr || !(attachment.restLength > 0.0F))
        {
            ++i;
            continue;
        }
        const btSoftBody::Node& node = cloth.m_nodes[attachment.node];
        const float pulled = (node.m_x - anchorBody->getWorldTransform() * attachment.local).length();
        if (pulled > slack * attachment.restLength)
            m_Attachments.erase(m_Attachments.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    if (m_Attachments.size() == before)
        return;
    // The nodes no attachment holds any more are free again; the anchors are made afresh from those left,
    // outside Bullet's step.
    for (int n = 0; n < cloth.m_nodes.size(); ++n)
        cloth.m_nodes[n].m_battach = 0;
    RebuildAnchors();
    m_Followers.erase(std::remove_if(m_Followers.begin(), m_Followers.end(),
                                     [this](const Follower& f) {
                                         return std::none_of(m_Attachments.begin(), m_Attachments.end(),
                                                             [&f](const Attachment& a) { return a.shapeKey == f.shapeKey; });
                                     }),
                      m_Followers.end());
}

void ClothBody::TearStretchedLinks()
{
    const float factor = m_Desc.tearFactor;
    if (!(m_Desc.flags & kClothTearable) || !(factor > 1.0F))
        return;
    btSoftBody& body = *m_Body;
    std::vector<std::pair<int, int>> stretched;
    for (int i = 0; i < body.m_links.size(); ++i)
    {
        const btSoftBody::Link& link = body.m_links[i];
        if (!link.m_bbending && (link.m_n[0]->m_x - link.m_n[1]->m_x).length() > factor * link.m_rl)
            stretched.emplace_back(IndexOf(body, link.m_n[0]), IndexOf(body, link.m_n[1]));
    }
    // A node splits once a step.
    std::vector<int> split;
    bool any = false;
    for (const auto& [a, b] : stretched)
    {
        if (std::count(split.begin(), split.end(), a) || std::count(split.begin(), split.end(), b))
            continue;
        if (SplitNode(a, body.m_nodes[b].m_x - body.m_nodes[a].m_x) > 0)
        {
            split.push_back(a);
            any = true;
        }
    }
    if (!any)
        return;
    body.updateNormals();
    body.updateBounds();
    body.updateLinkConstants();
}

// The node's triangles on the side the stretched link pulls it to (their centres ahead of the node along
// `towards`) take a copy of it; the links to the nodes only those triangles hold go with the copy, and the
// nodes both sides hold are linked to both, so that every triangle keeps the links of its edges.
int ClothBody::SplitNode(int node, const btVector3& towards)
{
    btSoftBody& body = *m_Body;
    const uint32_t room = std::min<uint32_t>({m_Desc.meshData.maxVertices, m_Desc.meshData.parentIndices ? m_Desc.meshData.maxParentIndices : 65535U,
                                              65535U});
    if (uint32_t(body.m_nodes.size()) >= room || !(towards.length2() > 0.0F))
        return 0;
    const btVector3 origin = body.m_nodes[node].m_x;
    std::vector<int> ahead, behind;
    std::vector<int> aheadNodes, behindNodes;
    for (int f = 0; f < body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = body.m_faces[f];
        if (IndexOf(body, face.m_n[0]) != node && IndexOf(body, face.m_n[1]) != node && IndexOf(body, face.m_n[2]) != node)
            continue;
        const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0F;
        const bool isAhead = (centre - origin).dot(towards) > 0.0F;
        (isAhead ? ahead : behind).push_back(f);
        for (int k = 0; k < 3; ++k)
            if (const int n = IndexOf(body, face.m_n[k]); n != node)
                (isAhead ? aheadNodes : behindNodes).push_back(n);
    }
    if (ahead.empty() || behind.empty())
        return 0;
    const btSoftBody::Node original = body.m_nodes[node];
    body.appendNode(original.m_x, 0.0F);
    const int copy = body.m_nodes.size() - 1;
    btSoftBody::Node& added = body.m_nodes[copy];
    added.m_q = original.m_q;
    added.m_v = original.m_v;
    added.m_im = original.m_im;
    added.m_n = original.m_n;
    // A held node's copy is free, with the mass its node had before it was held.
    for (const Attachment& attachment : m_Attachments)
        if (attachment.node == node && attachment.IsPinned())
            added.m_im = attachment.inverseMass;
    m_Parents.push_back(node < int(m_Parents.size()) ? m_Parents[size_t(node)] : uint16_t(node));
    btSoftBody::Node* from = &body.m_nodes[node];
    btSoftBody::Node* to = &body.m_nodes[copy];
    for (int f : ahead)
        for (int k = 0; k < 3; ++k)
            if (body.m_faces[f].m_n[k] == from)
                body.m_faces[f].m_n[k] = to;
    const int links = body.m_links.size();
    for (int i = 0; i < links; ++i)
    {
        for (int end = 0; end < 2; ++end)
        {
            if (body.m_links[i].m_n[end] != from)
                continue;
            const int x = IndexOf(body, body.m_links[i].m_n[1 - end]);
            const bool isAhead = std::count(aheadNodes.begin(), aheadNodes.end(), x) > 0;
            const bool isBehind = std::count(behindNodes.begin(), behindNodes.end(), x) > 0;
            if (isAhead && isBehind)
            {
                body.appendLink(i);
                btSoftBody::Link& twin = body.m_links[body.m_links.size() - 1];
                twin.m_n[end] = to;
                ++m_TornLinks;
            }
            else if (isAhead)
            {
                body.m_links[i].m_n[end] = to;
                ++m_TornLinks;
            }
        }
    }
    return 1;
}
} // namespace physkit
