#pragma once
// Scripts that an instruction runs at once (instant scripts, the event
// scripts a command starts) run inside it on the thread's stack, and may
// run others in turn. One NestedScriptRun stands for each of them while it
// runs: past a fixed depth, or with less than half of the thread's stack
// left, starting one more is the nesting's run error instead, long before
// the stack ends. Machines started outside every script (an agent's update,
// a request) are not counted: they run on a stack that nothing else nests.

class NestedScriptRun {
public:
    // Throws run error 117, counting nothing, when the script may not start.
    NestedScriptRun();
    ~NestedScriptRun();
    NestedScriptRun(const NestedScriptRun&) = delete;
    NestedScriptRun& operator=(const NestedScriptRun&) = delete;
};
