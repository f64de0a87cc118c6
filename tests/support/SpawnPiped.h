#pragma once

#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tp::test {

struct PipedChild {
    int pid = -1;  // -1: it did not start
    int in = -1;   // the parent's end of the child's standard input
    int out = -1;  // the parent's end of the child's standard output
};

// Starts argv[0] (looked up on PATH when it has no slash) with its standard input and output on pipes, and its
// standard error on the output pipe too when `mergeErrors`.
inline PipedChild SpawnPiped(std::vector<std::string> argv, bool mergeErrors) {
    PipedChild child;
    int in[2], out[2];
    if (pipe(in) != 0) return child;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    child.pid = pid;
    child.in = in[1];
    child.out = out[0];
    return child;
}

}  // namespace tp::test
