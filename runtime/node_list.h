#pragma once
// Two-way node lists named by a head pointer (the newest node). Nodes live in NodeHeap and
// come zero-filled; callers see only the payload that follows each node's header.
#include <cstddef>

struct ListNode {
    ListNode* older;
    ListNode* newer;
};

void InitNodeLists();  // creates NodeHeap

inline void* PayloadOf(ListNode* node) { return node + 1; }
inline ListNode* NodeOf(void* payload) { return static_cast<ListNode*>(payload) - 1; }

// nodeSize counts the node header and the payload. The new node becomes the head.
// Returns the payload, or null when NodeHeap cannot supply the node.
void* AddListNode(ListNode** head, std::size_t nodeSize);
void RemoveListNode(ListNode** head, void* payload);  // unlinks and frees the node
