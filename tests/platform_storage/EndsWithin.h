// SPDX-License-Identifier: MIT
// For cases that hung before their fix: the work runs in a child process
// that an alarm ends, so a hang fails the case instead of stopping the run.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Whether `work` ended within `seconds` with `work` answering true.
inline bool ends_within(unsigned seconds, const std::function<bool()>& work)
{
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        alarm(seconds);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
