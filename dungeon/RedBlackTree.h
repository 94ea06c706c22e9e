// SPDX-License-Identifier: MIT
// A top-down red-black tree with a header node and one shared sentinel.
//
// The header sits above the root (the root is its right child) and holds a
// value that comes before every real one. Every empty child is the sentinel;
// a search first copies its key into the sentinel, so every walk ends, either
// on the matching node or on the sentinel. Balance is restored on the way
// down, so insertion needs no parent links.
//
// Nodes come from a pool owned by the tree: the path search builds a tree of
// up to a few hundred nodes on every call, and one allocation per node would
// cost more than the search itself. FreeTree hands nodes back to the pool;
// the tree's destructor releases the whole pool, freed nodes or not. T must
// be a plain value.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/support/SupportDefs.h"

template <class T> struct BinaryNode {
    enum node_color : int32 { red = 0, black = 1 };

    T element;
    BinaryNode* left;
    BinaryNode* right;
    int32 color;

    // left or right picked without a jump: a walk goes either way at random,
    // and a mispredicted branch per level would cost more than the rest.
    BinaryNode* Child(bool rightSide) const
    {
        uintptr_t mask = uintptr_t(0) - uintptr_t(rightSide);
        return reinterpret_cast<BinaryNode*>((reinterpret_cast<uintptr_t>(left) & ~mask)
            | (reinterpret_cast<uintptr_t>(right) & mask));
    }
};

template <class T> BinaryNode<T>* RotateWithLeftChild(BinaryNode<T>* k)
{
    BinaryNode<T>* j = k->left;
    k->left = j->right;
    j->right = k;
    return j;
}

template <class T> BinaryNode<T>* RotateWithRightChild(BinaryNode<T>* k)
{
    BinaryNode<T>* j = k->right;
    k->right = j->left;
    j->left = k;
    return j;
}

// Rotates the child of p on x's side with its own child on x's side.
template <class T> BinaryNode<T>* Rotate(const T& x, BinaryNode<T>* p)
{
    if (x < p->element) {
        BinaryNode<T>* c = p->left;
        return p->left = (x < c->element) ? RotateWithLeftChild(c) : RotateWithRightChild(c);
    }
    BinaryNode<T>* c = p->right;
    return p->right = (x < c->element) ? RotateWithLeftChild(c) : RotateWithRightChild(c);
}

template <class T> class RedBlackTree {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
        "the node pool holds plain values only");

public:
    typedef BinaryNode<T> Node;

    explicit RedBlackTree(const T& sentinelValue)
        : current(nullptr), parent(nullptr), grandparent(nullptr), great_grandparent(nullptr),
          spare(nullptr), blocks(nullptr), first_used(0), next_block_size(128)
    {
        sentinel = NewNode(T(), nullptr, nullptr);
        sentinel->left = sentinel->right = sentinel;
        header = NewNode(sentinelValue, sentinel, sentinel);
    }

    ~RedBlackTree()
    {
        while (blocks) {
            Block* next = blocks->next;
            ::operator delete(blocks);
            blocks = next;
        }
    }

    RedBlackTree(const RedBlackTree&) = delete;
    RedBlackTree& operator=(const RedBlackTree&) = delete;

    // Adds x unless a node for the same square is there already.
    bool Insert(const T& x)
    {
        // The cursors live in locals during the walk, where the compiler can
        // keep them in registers, and are left in the members at the end.
        Cursors at {header, header, header, header};
        sentinel->element = x;
        while (!(at.current->element == x)) {
            at.great_grandparent = at.grandparent;
            at.grandparent = at.parent;
            at.parent = at.current;
            at.current = at.current->Child(!(x < at.current->element));
            // Both children red, tested as one jump (red is 0): the colours
            // one by one are a coin toss each.
            if ((at.current->left->color | at.current->right->color) == Node::red)
                HandleReorient(x, at);
        }
        bool added = at.current == sentinel;
        if (added) {
            at.current = NewNode(x, sentinel, sentinel);
            if (x < at.parent->element)
                at.parent->left = at.current;
            else
                at.parent->right = at.current;
            HandleReorient(x, at);
        }
        current = at.current;
        parent = at.parent;
        grandparent = at.grandparent;
        great_grandparent = at.great_grandparent;
        return added;
    }

    // The node for x's square, or sentinel. Only a key with the stored
    // value's order (its dist) finds it.
    Node* Find(const T& x)
    {
        sentinel->element = x;
        Node* at = header->right;
        while (!(at->element == x))
            at = at->Child(!(x < at->element));
        current = at;
        return at;
    }

    // Gives back t and everything below it, down to the sentinel.
    void FreeTree(Node* t)
    {
        if (!t || t == sentinel)
            return;
        FreeTree(t->left);
        FreeTree(t->right);
        DestroyNode(t);
    }

    void DestroyNode(Node* node)
    {
        if (!node)
            return;
        if (node == header)
            header = nullptr;
        if (node == sentinel)
            sentinel = nullptr;
        node->left = spare;
        spare = node;
    }

    Node* sentinel;
    Node* header;
    Node* current;
    Node* parent;
    Node* grandparent;
    Node* great_grandparent;

private:
    struct Cursors {
        Node* current;
        Node* parent;
        Node* grandparent;
        Node* great_grandparent;
    };

    // Splits a node with two red children on the way down, rotating where
    // that makes two reds meet.
    void HandleReorient(const T& x, Cursors& at)
    {
        at.current->color = Node::red;
        at.current->left->color = Node::black;
        at.current->right->color = Node::black;
        if (at.parent->color == Node::red) {
            at.grandparent->color = Node::red;
            if ((x < at.grandparent->element) != (x < at.parent->element))
                at.parent = Rotate(x, at.grandparent);
            at.current = Rotate(x, at.great_grandparent);
            at.current->color = Node::black;
        }
        header->right->color = Node::black;
    }

    // A block of the pool: this header, then count nodes in the same allocation.
    struct Block {
        Block* next;
        int32 count;
        Node* nodes;
    };
    static_assert(sizeof(Block) % alignof(Node) == 0);

    Node* NewNode(const T& value, Node* left, Node* right)
    {
        Node* node = spare;
        if (node)
            spare = node->left;
        else if (!blocks && first_used < kInlineNodes)
            node = reinterpret_cast<Node*>(inline_nodes) + first_used++;
        else {
            if (!blocks || first_used == blocks->count)
                AddBlock();
            node = &blocks->nodes[first_used++];
        }
        node->element = value;
        node->left = left;
        node->right = right;
        node->color = Node::black;
        return node;
    }

    void AddBlock()
    {
        int32 count = next_block_size;
        next_block_size *= 2;
        size_t bytes = sizeof(Block) + sizeof(Node) * size_t(count);
        Block* block = static_cast<Block*>(::operator new(bytes));
        block->next = blocks;
        block->count = count;
        block->nodes = reinterpret_cast<Node*>(block + 1);
        blocks = block;
        first_used = 0;
    }

    // The first nodes live in the tree itself: a typical search of the
    // monsters' limit needs no more, and then no allocation at all.
    static constexpr int32 kInlineNodes = 96;
    alignas(Node) unsigned char inline_nodes[sizeof(Node) * kInlineNodes];
    Node* spare;
    Block* blocks;
    int32 first_used;
    int32 next_block_size;
};
