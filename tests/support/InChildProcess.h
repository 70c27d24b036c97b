#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// What a test may not do to its own process runs in a child process: continuing as another user,
// mounting a file system, a file size limit, being killed half way.

// User and group "nobody", whom the superuser becomes to test what an ordinary user may not do.
constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

// Runs body in a child process and returns the text body returned, the message of an exception
// it threw, or, when the child did not end normally, how it ended ("killed by signal 9").
std::string inChildProcess(const std::function<std::string()> &body);

// For a child process: continues as a user without privileges. The superuser becomes nobody;
// anyone else is such a user already. False when the switch fails.
bool becomeUnprivileged();

// For a child process: mounts a fresh tmpfs with the given mount options on folder, seen by this
// process only. The superuser may do it in a mount namespace of its own, others in a user
// namespace. False where the system allows neither.
bool mountPrivateTmpfs(const std::string &folder, const std::string &options);
