// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace melvora {

namespace testsupport {

struct ProgramRun {
    int status; // -1 when a signal ended the program
    std::string out;
    std::string err;
    int signal = 0; // the signal that ended it
};

inline std::string readWholeFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program as a user would, with files of the given folder on its standard streams;
// inChild, when given, runs in the new process just before the program starts.
inline ProgramRun runProgram(const char *program, const std::filesystem::path &folder,
                             const std::vector<std::string> &args, const std::string &input,
                             const std::function<void()> &inChild = {})
{
    const std::filesystem::path in = folder / ".stdin", out = folder / ".stdout",
                                err = folder / ".stderr";
    {
        std::ofstream stdinFile(in, std::ios::binary | std::ios::trunc);
        stdinFile.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), STDIN_FILENO);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        if (inChild)
            inChild();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWholeFile(out),
                   readWholeFile(err), WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

} // namespace testsupport

} // namespace melvora
