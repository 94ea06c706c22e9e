// SPDX-License-Identifier: MIT
// Two threads add to one plain integer with no lock. Unchecked, the sum may
// come out short but the program still ends well; only the thread sanitizer
// makes it fail.
#include <cstdio>
#include <thread>

namespace {

int counter = 0;

void add()
{
    for (int i = 0; i < 100000; i++)
        counter = counter + 1;
}

} // namespace

int main()
{
    std::thread a(add);
    std::thread b(add);
    a.join();
    b.join();
    printf("%d\n", counter);
    return 0;
}
