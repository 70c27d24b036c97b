#include "tests/support/InChildProcess.h"

#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool writeProcFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

} // namespace

std::string inChildProcess(const std::function<std::string()> &body)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    // Whatever stdio holds would otherwise be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception &error) {
            result = std::string("exception: ") + error.what();
        }
        writeAll(channel[1], result);
        // No exit handlers: they belong to the test program, which carries on in the parent.
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return "no child process";
    }
    const std::string result = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "ended with status " + std::to_string(status);
    }
    return result;
}

bool becomeUnprivileged()
{
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgroups(0, nullptr) == 0 &&
           ::setresgid(kNobodyGroup, kNobodyGroup, kNobodyGroup) == 0 &&
           ::setresuid(kNobodyUser, kNobodyUser, kNobodyUser) == 0;
}

bool mountPrivateTmpfs(const std::string &folder, const std::string &options)
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else {
        // Inside the new user namespace the user keeps their own ids, so that the files they
        // make there are theirs outside as well.
        const std::string uid = std::to_string(::geteuid());
        const std::string gid = std::to_string(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !writeProcFile("/proc/self/gid_map", gid + " " + gid + " 1")) {
            return false;
        }
    }
    // Mounts made below a shared mount would otherwise show in the parent's namespace too.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}
