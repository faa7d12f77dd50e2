#pragma once
// Tree (class 193): the component of tree objects. Whenever a camera finds the game object's mesh
// renderer visible it hands the renderer the wind at the renderer's bounds as "_Wind", replacing every
// other override of that renderer's property block. It stores only the component's fields; the script's
// tree data is not kept in the player (read null, writes ignored). Main thread only.

#include "Runtime/BaseClasses/GameObject.h"

class Tree : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Tree, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Tree)
public:
    Tree(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~Tree() override = default;

    static void InitializeClass();
    // Asks the culling pass for OnWillRenderObject.
    int CalculateSupportedMessages() override { return 16; }
    void OnWillRenderObject();
};

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void RegisterClass_Tree();
