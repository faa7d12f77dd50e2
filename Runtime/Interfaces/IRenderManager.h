#pragma once
// What the script runtime asks of the render manager: a behaviour whose script has OnRenderObject links
// its node at the end of the manager's list when it is added to the managers (it unlinks the node itself
// when it is removed), and the manager calls it back after each camera's scene. While no render manager
// is installed nothing is linked and nothing is called. Main thread.

class Behaviour;
template<class T>
class ListNode;

class IRenderManager
{
public:
    virtual ~IRenderManager() {}
    virtual void AddOnRenderObject(ListNode<Behaviour>& node) = 0;
};

IRenderManager* GetIRenderManager();
void SetIRenderManager(IRenderManager* manager);
