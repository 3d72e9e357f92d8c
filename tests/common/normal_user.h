#pragma once
// File permissions mean nothing to root, and CI runs as root. Tests of what happens when a
// file or folder is not writable run the program under test as an ordinary user:
//
//     ORV_SKIP_UNLESS_NORMAL_USER();
//     CommandResult r = runAsNormalUser(ORV_BATCH " export in.ovd locked/out.stl");
//
// Paths handed to the command must be reachable by that user (the user "nobody" when the
// tests run as root): build and data folders usually are, temporary folders are made so.
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "common/shell.h"

namespace orv::test {

// What to put before a shell command to run it as an ordinary user: empty when the tests
// already run as one; nothing when running as root and neither setpriv nor runuser can drop
// to "nobody".
inline const std::optional<std::string>& normalUserPrefix() {
    static const std::optional<std::string> prefix = []() -> std::optional<std::string> {
        if (::geteuid() != 0) return std::string();
        for (const char* p :
             {"setpriv --reuid=nobody --regid=nogroup --clear-groups", "runuser -u nobody --"}) {
            // The user must really have changed: a wrapper that runs as root would make every
            // permission test pass for the wrong reason.
            if (commandOutput(std::string(p) + " id -u") == "65534\n") return std::string(p) + " ";
        }
        return std::nullopt;
    }();
    return prefix;
}

struct CommandResult {
    int status = -1;     // the exit status; -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs `command` with /bin/sh as an ordinary user. Call ORV_SKIP_UNLESS_NORMAL_USER() first.
inline CommandResult runAsNormalUser(const std::string& command) {
    CommandResult r;
    const auto& prefix = normalUserPrefix();
    if (!prefix) return r;
    std::string quoted = "'";
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    FILE* p = ::popen((*prefix + "/bin/sh -c " + quoted + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = ::pclose(p);
    if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

}  // namespace orv::test

#define ORV_SKIP_UNLESS_NORMAL_USER()                                                      \
    do {                                                                                   \
        if (!::orv::test::normalUserPrefix())                                              \
            GTEST_SKIP() << "running as root and cannot run commands as an ordinary user"; \
    } while (0)
