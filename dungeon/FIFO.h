// SPDX-License-Identifier: MIT
// A first-in-first-out queue: a doubly linked chain of nodes with head and tail.
//
// The generator grows rooms breadth-first through it, so the order in which
// requests come out is the order in which they were pushed.
#pragma once

#include "platform/support/SupportDefs.h"

template <class T> class FIFO {
public:
    FIFO() : head(nullptr), tail(nullptr) {}
    ~FIFO()
    {
        while (head) {
            Node* next = head->next;
            delete head;
            head = next;
        }
    }
    FIFO(const FIFO&) = delete;
    FIFO& operator=(const FIFO&) = delete;

    void Push(const T& value)
    {
        Node* node = new Node {value, nullptr, tail};
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
    }

    // False, leaving out alone, when the queue is empty.
    bool Pop(T& out)
    {
        if (!head)
            return false;
        Node* node = head;
        out = node->value;
        head = node->next;
        if (head)
            head->prev = nullptr;
        else
            tail = nullptr;
        delete node;
        return true;
    }

    bool IsEmpty() const { return head == nullptr; }

private:
    struct Node {
        T value;
        Node* next;
        Node* prev;
    };

    Node* head;
    Node* tail;
};
