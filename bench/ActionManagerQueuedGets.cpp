// Throughput of queued small GETs through the REST action manager, against libcurl's own
// multi interface running nine parallel transfers, both on the same stand-in server.
//
// The two clients take turns in alternate rounds of 10 000 requests each (SideBySide.h). Both
// live for the whole program, so later rounds reuse their connections.
#include "BenchSupport.h"
#include "RestServer.ActionManager.h"
#include "SideBySide.h"
#include "StandinHttpServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int RequestCount = 10000;
constexpr int ParallelTransfers = 9;
constexpr int Rounds = 9;
// A round that has not finished by then is reported as failed instead of hanging the program.
constexpr double RoundLimitSeconds = 60;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point AStart)
{
    return std::chrono::duration<double>(TClock::now() - AStart).count();
}

TStandinHttpServer *GServer = nullptr;
TBaseRestActionManager *GManager = nullptr;

// A round that ends with failures or has not finished by its time limit records nothing.
void CheckRound(benchmark::State &AState, TClock::time_point AStart, int AFailed)
{
    if (AFailed > 0 || SecondsSince(AStart) >= RoundLimitSeconds)
        AState.SkipWithError("requests failed or did not finish");
}

// Outlives every round; a request still in flight after a failed round counts for no later one.
struct TRoundCounters
{
    int Round = 0;
    int Done = 0;
    int Failed = 0;
};
TRoundCounters GManagerRound;

void ManagerRound(benchmark::State &AState)
{
    GServer->ClearRequests();
    GManagerRound = {GManagerRound.Round + 1, 0, 0};
    const int round = GManagerRound.Round;
    // Only wakes the loop, so a round that stalls still sees its time limit.
    QTimer tick;
    tick.start(100);
    const auto start = TClock::now();
    for (int i = 0; i < RequestCount; ++i)
        GManager->CreateRestAction()
            ->SetRestURI(QStringLiteral("/ping"))
            ->GetASync([round](const IRestResultPtr &AResult) {
                if (round != GManagerRound.Round)
                    return;
                ++GManagerRound.Done;
                GManagerRound.Failed += AResult->GetSuccessful() ? 0 : 1;
            });
    while (GManagerRound.Done < RequestCount && SecondsSince(start) < RoundLimitSeconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    CheckRound(AState, start, GManagerRound.Failed + (RequestCount - GManagerRound.Done));
}

size_t Discard(char *, size_t ASize, size_t ACount, void *)
{
    return ASize * ACount;
}

// Nine easy handles on one multi handle, kept across rounds like the manager's pool.
struct TCurlMulti
{
    CURLM *Multi = nullptr;
    curl_slist *Headers = nullptr;
    std::vector<CURL *> Handles;
    std::string Url;

    explicit TCurlMulti(int APort)
    {
        Url = "http://127.0.0.1:" + std::to_string(APort) + "/restapi/ping";
        Multi = curl_multi_init();
        // The header lines the manager sends, so the server does the same work for both.
        for (const char *line : {"Authorization: Basic ZmFybWVyOm1pbGs=", "Accept-Encoding: gzip, deflate",
                                 "User-Agent: VELMORA-Tarn Rest Client", "Accept:", "Content-Type:", "Expect:"})
            Headers = curl_slist_append(Headers, line);
        for (int i = 0; i < ParallelTransfers; ++i) {
            CURL *handle = curl_easy_init();
            curl_easy_setopt(handle, CURLOPT_URL, Url.c_str());
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Discard);
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, Headers);
            curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
            Handles.push_back(handle);
        }
    }
    ~TCurlMulti()
    {
        for (CURL *handle : Handles)
            curl_easy_cleanup(handle);
        curl_slist_free_all(Headers);
        curl_multi_cleanup(Multi);
    }
    TCurlMulti(const TCurlMulti &) = delete;
    TCurlMulti &operator=(const TCurlMulti &) = delete;
};
TCurlMulti *GCurl = nullptr;

void CurlRound(benchmark::State &AState)
{
    GServer->ClearRequests();
    int started = 0;
    int done = 0;
    int failed = 0;
    const auto start = TClock::now();
    for (CURL *handle : GCurl->Handles) {
        curl_multi_add_handle(GCurl->Multi, handle);
        ++started;
    }
    while (done < RequestCount && SecondsSince(start) < RoundLimitSeconds) {
        int running = 0;
        curl_multi_perform(GCurl->Multi, &running);
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(GCurl->Multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL *handle = message->easy_handle;
            long status = 0;
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            failed += message->data.result == CURLE_OK && status == 200 ? 0 : 1;
            ++done;
            curl_multi_remove_handle(GCurl->Multi, handle);
            if (started < RequestCount) {
                curl_multi_add_handle(GCurl->Multi, handle);
                ++started;
            }
        }
        if (done < RequestCount)
            curl_multi_poll(GCurl->Multi, nullptr, 0, 100, nullptr);
    }
    CheckRound(AState, start, failed + (RequestCount - done));
    // A round cut short leaves handles attached; the next round starts clean.
    for (CURL *handle : GCurl->Handles)
        curl_multi_remove_handle(GCurl->Multi, handle);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    TStandinHttpServer server;
    server.On(QStringLiteral("GET"), QStringLiteral("/restapi/ping"), TStandinHttpServer::Text(200, "pong"));
    GServer = &server;
    TBaseRestActionManager manager;
    BenchSupport::AimAtLocalServer(manager, server.Port());
    GManager = &manager;
    TCurlMulti curl(server.Port());
    GCurl = &curl;

    SideBySide::Register("QueuedGets", ManagerRound, CurlRound, Rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d requests a round; ours: the action manager, reference: curl multi with %d transfers\n",
                RequestCount, ParallelTransfers);
    SideBySide::PrintSummary();
    return 0;
}
