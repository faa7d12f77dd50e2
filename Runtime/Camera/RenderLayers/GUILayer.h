#pragma once
// GUILayer (class 92): the component that makes its game object's Camera draw the screen-space GUI
// elements as the last step of its render, and answers which element lies under a screen point. It
// keeps no list of its own: the camera finds it through its game object.
//
// The element registry GUILayer::ms_GUIElements is one delayed_set for every layer: elements queue
// their additions and removals (one append each) and only RenderGUILayer applies the queue, so an
// element enabled and disabled between two renders never enters, and one queued for removal is still
// hit until the next render. The set is ordered by instance ID; its nodes come from the shared pool of
// 40-byte blocks. A layer whose game object has no Camera draws nothing and hits nothing. Main thread.

#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/MemoryPool.h"

class Camera;
class GUIElement;

// A set whose insertions and removals wait in a queue until apply_delayed; the last queued entry for a
// value wins.
template<class T>
class delayed_set
{
public:
    typedef std::set<T, std::less<T>, memory_pool<T>> container;
    typedef typename container::const_iterator const_iterator;

    void add_delayed(const T& value) { m_Queue.emplace_back(true, value); }
    void remove_delayed(const T& value) { m_Queue.emplace_back(false, value); }
    // Applies the queue in order and empties it.
    void apply_delayed()
    {
        for (const auto& entry : m_Queue)
        {
            if (entry.first)
                m_Set.insert(entry.second);
            else
                m_Set.erase(entry.second);
        }
        m_Queue.clear();
    }

    const_iterator begin() const { return m_Set.begin(); }
    const_iterator end() const { return m_Set.end(); }
    size_t size() const { return m_Set.size(); }
    bool empty() const { return m_Set.empty(); }
    size_t queued() const { return m_Queue.size(); }

private:
    container m_Set;
    std::vector<std::pair<bool, T>> m_Queue;
};

class GUILayer : public Behaviour
{
    NERIN_DECLARE_OBJECT(GUILayer, Behaviour)
public:
    typedef delayed_set<PPtr<GUIElement>> GUIElements;

    GUILayer(MemLabelId label, ObjectCreationMode mode);
    ~GUILayer() override;

    // The layer is found through its camera's game object, not through a list.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the registry's queue, then draws the registered elements on the camera's culling layers
    // back to front by the local z of their transforms, in the camera's pixel rectangle.
    void RenderGUILayer();
    // The element under a point in window pixels with the largest local z (the lowest instance ID among
    // equal depths), or null; elements on layer 2 ("Ignore Raycast") are never hit.
    GUIElement* HitTest(const Vector2f& screenPoint);

    static void InitializeClass();
    static void CleanupClass();

    // Between InitializeClass and CleanupClass; null otherwise.
    static GUIElements* ms_GUIElements;

private:
    Camera* GetLayerCamera() const;
};

void RegisterClass_GUILayer();
