/*
 * Finds the helper's executable and tells HelperProcess when to start or drop a spare. The
 * override and the keep flag hold for the whole process. path() is worked out again for each
 * spare, so a new override reaches the next one.
 */
#include "sandbox/HelperProgram.h"

#include "sandbox/HelperProcess.h"

#include <filesystem>
#include <unistd.h>

namespace {

const char *const kHelperName = "vrell-decode";

std::string &overridden()
{
    static std::string program;
    return program;
}

bool g_keepSpare = false;

} // namespace

std::string HelperProgram::path()
{
    if (!overridden().empty()) {
        return overridden();
    }
    // The running program's own folder, through the link the kernel keeps to its file.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string beside = (self.parent_path() / kHelperName).string();
    // An unreadable link leaves self empty and beside a bare name, which access() would seek in
    // the working directory, so error is tested first.
    if (!error && ::access(beside.c_str(), X_OK) == 0) {
        return beside;
    }
#ifdef VRELL_LIBEXECDIR
    return std::string(VRELL_LIBEXECDIR "/") + kHelperName;
#else
    return beside;
#endif
}

void HelperProgram::setPath(const std::string &program)
{
    overridden() = program;
    HelperProcess::dropSpare();
}

void HelperProgram::keepSpare(bool keep)
{
    g_keepSpare = keep;
    if (keep) {
        HelperProcess::startSpare(path());
    } else {
        HelperProcess::dropSpare();
    }
}

void HelperProgram::decodingOver()
{
    if (g_keepSpare) {
        HelperProcess::startSpare(path());
    }
}
