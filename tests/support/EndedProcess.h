#pragma once
// The id of a process that has ended and been reaped: an owner that is
// surely gone, for the objects and blocks that name their owner's process.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline int EndedProcessId() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}
