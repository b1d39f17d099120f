/*
 * Keeps intrusive lists in NodeHeap, headed by the newest node; AddListNode pushes a zero-filled
 * node and returns its payload.
 */
#include "runtime/node_list.h"

#include "runtime/runtime_heaps.h"

void InitNodeLists() {
    if (!NodeHeap) NodeHeap = HeapCreate(true, 1024);
}

void* AddListNode(ListNode** head, std::size_t nodeSize) {
    auto* node = static_cast<ListNode*>(HeapAlloc(NodeHeap, nodeSize, true));
    if (!node) return nullptr;
    node->older = *head;
    if (*head) (*head)->newer = node;
    *head = node;
    return PayloadOf(node);
}

void RemoveListNode(ListNode** head, void* payload) {
    ListNode* node = NodeOf(payload);
    // A node with no newer neighbour is the head, so the head moves to the older one.
    if (node->newer)
        node->newer->older = node->older;
    else
        *head = node->older;
    if (node->older) node->older->newer = node->newer;
    HeapFree(NodeHeap, node);
}
