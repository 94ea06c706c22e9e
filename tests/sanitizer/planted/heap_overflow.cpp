// SPDX-License-Identifier: MIT
// Writes one byte past a heap block. Unchecked, that lands in the allocator's
// slack and the program ends well; only the address sanitizer makes it fail.
#include <cstdio>
#include <cstdlib>

int main(int argc, char**)
{
    // The size comes from outside, so the compiler cannot see the overflow.
    size_t size = 15 + size_t(argc);
    volatile char* block = static_cast<char*>(malloc(size));
    block[size] = 1;
    printf("%d\n", block[0]);
    free(const_cast<char*>(block));
    return 0;
}
