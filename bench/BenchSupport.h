#pragma once

// What several benchmarks share: a local server in a child process, the process's memory
// figures, test bytes, a run of the curl program and a REST action manager aimed at a local
// server.

#include "RestServer.ActionManager.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BenchSupport {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline long StatusKiB(const char *AField)
{
    long value = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(AField);
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, AField, length) == 0 && line[length] == ':')
                value = std::atol(line + length + 1);
        std::fclose(status);
    }
    return value;
}

// Starts the peak resident set over from the current one.
inline void ResetPeak()
{
    if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

// The peak resident set a piece of work adds, measured from construction to Report.
class TPeakMemory
{
public:
    TPeakMemory() : FBeforeKiB(StatusKiB("VmRSS")) { ResetPeak(); }

    // Counters: the file's size, the resident set before, the peak added and its ratio to the file.
    void Report(benchmark::State &AState, double AFileBytes) const
    {
        const long peak = StatusKiB("VmHWM");
        AState.counters["file_MiB"] = AFileBytes / 1048576;
        AState.counters["rss_before_MiB"] = double(FBeforeKiB) / 1024;
        AState.counters["peak_added_MiB"] = double(peak - FBeforeKiB) / 1024;
        AState.counters["peak_over_file"] = double(peak - FBeforeKiB) * 1024 / AFileBytes;
    }

private:
    long FBeforeKiB = 0;
};

// ASize bytes of xorshift noise: neither compresses nor repeats.
inline QByteArray NoiseBytes(qsizetype ASize)
{
    QByteArray content(ASize, Qt::Uninitialized);
    quint32 seed = 2463534242u;
    for (char &byte : content) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = char(seed);
    }
    return content;
}

// Reads a request body to its end without keeping it; answers its size.
inline size_t CountBody(const httplib::ContentReader &AReader)
{
    size_t received = 0;
    AReader([&](const char *, size_t ALength) {
        received += ALength;
        return true;
    });
    return received;
}

// Runs the curl program with AArguments (those after its name) to its end; false when it
// failed. APeakKiB keeps the largest resident set a run of curl had.
inline bool RunCurl(std::vector<const char *> AArguments, long &APeakKiB)
{
    AArguments.insert(AArguments.begin(), "curl");
    AArguments.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp("curl", const_cast<char *const *>(AArguments.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    APeakKiB = std::max(APeakKiB, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An HTTP server on 127.0.0.1 in a child process, so its buffers never count towards this
// process's memory. Create it before anything starts a thread (QCoreApplication included):
// the child is forked from the process as it is.
class TChildServer
{
public:
    // AAddRoutes runs in the child and adds the server's handlers.
    explicit TChildServer(const std::function<void(httplib::Server &)> &AAddRoutes)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        FChild = fork();
        if (FChild == 0) {
            close(ready[0]);
            httplib::Server server;
            AAddRoutes(server);
            const int port = server.bind_to_any_port("127.0.0.1");
            if (write(ready[1], &port, sizeof port) != sizeof port)
                _exit(1);
            server.listen_after_bind();
            _exit(0);
        }
        close(ready[1]);
        if (FChild < 0 || read(ready[0], &FPort, sizeof FPort) != sizeof FPort)
            FPort = 0;
        close(ready[0]);
    }
    ~TChildServer()
    {
        if (FChild > 0) {
            kill(FChild, SIGTERM);
            waitpid(FChild, nullptr, 0);
        }
    }
    TChildServer(const TChildServer &) = delete;
    TChildServer &operator=(const TChildServer &) = delete;

    // 0 when the server did not start.
    int Port() const { return FPort; }

private:
    pid_t FChild = -1;
    int FPort = 0;
};

// Aims AManager at a plain-HTTP server on 127.0.0.1 under "/restapi", with a user and password.
inline void AimAtLocalServer(TBaseRestActionManager &AManager, int APort)
{
    AManager.SetProto(QStringLiteral("http://"));
    AManager.SetServer(QStringLiteral("127.0.0.1"));
    AManager.SetPort(APort);
    AManager.SetRestRootURI(QStringLiteral("/restapi"));
    AManager.SetUsername(QStringLiteral("farmer"));
    AManager.SetPassword(QStringLiteral("milk"));
}

} // namespace BenchSupport
