// SPDX-License-Identifier: MIT
// A binary min-heap over an array whose slot 0 holds a sentinel.
//
// The sentinel comes before every real value, so a value climbing toward the
// root stops at slot 1 without a bounds test. The array grows only by
// doubling. T needs a default value, copying and operator<.
#pragma once

#include "platform/support/SupportDefs.h"

template <class T> class BinaryHeap {
public:
    explicit BinaryHeap(const T& sentinel) : capacity(10), size(0), ordered(true), array(nullptr)
    {
        GetArray(10);
        array[0] = sentinel;
    }
    ~BinaryHeap() { delete[] array; }
    BinaryHeap(const BinaryHeap&) = delete;
    BinaryHeap& operator=(const BinaryHeap&) = delete;

    void Insert(const T& x)
    {
        if (!ordered) {
            Toss(x);
            return;
        }
        CheckSize();
        int32 hole = ++size;
        for (; x < array[hole / 2]; hole /= 2)
            array[hole] = array[hole / 2];
        array[hole] = x;
    }

    // Appends without restoring order; FindMin repairs it later.
    void Toss(const T& x)
    {
        CheckSize();
        array[++size] = x;
        if (x < array[size / 2])
            ordered = false;
    }

    // The smallest value; on an empty heap, the sentinel.
    const T& FindMin()
    {
        if (size == 0)
            return array[0];
        if (!ordered)
            FixHeap();
        return array[1];
    }

    // An empty heap leaves out alone; callers check size first.
    void DeleteMin(T& out)
    {
        if (size == 0)
            return;
        out = FindMin();
        array[1] = array[size--];
        PercolateDown(1);
    }

    void FixHeap()
    {
        for (int32 i = size / 2; i > 0; i--)
            PercolateDown(i);
        ordered = true;
    }

    bool IsEmpty() const { return size == 0; }

    int32 capacity;
    int32 size;
    bool ordered;
    T* array;

private:
    // Makes array a fresh one of n + 1 values; the caller keeps the old one.
    void GetArray(int32 n) { array = new T[n + 1](); }

    void CheckSize()
    {
        if (size != capacity)
            return;
        T* old = array;
        GetArray(size * 2);
        for (int32 i = 0; i <= capacity; i++)
            array[i] = old[i];
        delete[] old;
        capacity *= 2;
    }

    void PercolateDown(int32 hole)
    {
        T kept = array[hole];
        while (hole * 2 <= size) {
            int32 child = hole * 2;
            if (child != size && array[child + 1] < array[child])
                child++;
            if (!(array[child] < kept))
                break;
            array[hole] = array[child];
            hole = child;
        }
        array[hole] = kept;
    }
};
