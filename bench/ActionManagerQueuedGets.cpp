// Throughput of queued small GETs through the REST action manager, against libcurl's own
// multi interface running nine parallel transfers, both on the same stand-in server.
//
// The machine is shared with builds and other programs, so a single run of each says little.
// After one warm-up round (not counted) the two clients take turns for a fixed number of
// rounds, each round 10 000 requests; the summary gives each client's median rate with the
// spread of its rounds, the ratio of the medians and the spread of the per-round ratios.
// Both clients live for the whole program, so later rounds reuse their connections.
#include "RestServer.ActionManager.h"
#include "StandinHttpServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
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
// Requests per second of every counted round, in round order.
std::vector<double> GManagerRates;
std::vector<double> GCurlRates;

// Outlives every round; a request still in flight after a failed round counts for no later one.
struct TRoundCounters
{
    int Round = 0;
    int Done = 0;
    int Failed = 0;
};
TRoundCounters GManagerRound;

void RecordRound(benchmark::State &AState, bool ACounted, double ASeconds, int AFailed, std::vector<double> &ARates)
{
    if (AFailed > 0 || ASeconds >= RoundLimitSeconds) {
        AState.SkipWithError("requests failed or did not finish");
        return;
    }
    AState.SetIterationTime(ASeconds);
    if (ACounted)
        ARates.push_back(RequestCount / ASeconds);
}

void BM_ActionManagerQueuedGets(benchmark::State &AState, bool ACounted)
{
    for (auto _ : AState) {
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
        const double seconds = SecondsSince(start);
        RecordRound(AState, ACounted, seconds, GManagerRound.Failed + (RequestCount - GManagerRound.Done),
                    GManagerRates);
    }
    AState.SetItemsProcessed(AState.iterations() * RequestCount);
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

void BM_CurlMultiNineParallelGets(benchmark::State &AState, bool ACounted)
{
    for (auto _ : AState) {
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
        const double seconds = SecondsSince(start);
        // A round cut short leaves handles attached; the next round starts clean.
        for (CURL *handle : GCurl->Handles)
            curl_multi_remove_handle(GCurl->Multi, handle);
        RecordRound(AState, ACounted, seconds, failed + (RequestCount - done), GCurlRates);
    }
    AState.SetItemsProcessed(AState.iterations() * RequestCount);
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

void PrintRates(const char *AName, const std::vector<double> &ARates)
{
    const double median = Median(ARates);
    const auto [low, high] = std::minmax_element(ARates.begin(), ARates.end());
    std::printf("%-28s median %6.0f/s  min %6.0f  max %6.0f  spread (max-min)/median %4.1f%%\n", AName, median, *low,
                *high, 100 * (*high - *low) / median);
}

void PrintSummary()
{
    if (GManagerRates.size() != size_t(Rounds) || GCurlRates.size() != size_t(Rounds)) {
        std::printf("queued GETs: not every round ran to the end, no summary\n");
        return;
    }
    std::printf("\nqueued GETs, %d rounds of %d requests after a warm-up, stand-in server:\n", Rounds, RequestCount);
    PrintRates("action manager", GManagerRates);
    PrintRates("curl multi (9 parallel)", GCurlRates);
    std::vector<double> ratios;
    for (int i = 0; i < Rounds; ++i)
        ratios.push_back(GManagerRates[size_t(i)] / GCurlRates[size_t(i)]);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("ratio of medians %.2fx (per-round ratios: median %.2fx, min %.2fx, max %.2fx)\n",
                Median(GManagerRates) / Median(GCurlRates), Median(ratios), *low, *high);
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
    manager.SetProto(QStringLiteral("http://"));
    manager.SetServer(QStringLiteral("127.0.0.1"));
    manager.SetPort(server.Port());
    manager.SetRestRootURI(QStringLiteral("/restapi"));
    manager.SetUsername(QStringLiteral("farmer"));
    manager.SetPassword(QStringLiteral("milk"));
    GManager = &manager;
    TCurlMulti curl(server.Port());
    GCurl = &curl;

    // Registered in the order they run: the warm-up pair, then the rounds, alternating.
    for (int round = 0; round <= Rounds; ++round) {
        const std::string suffix = round == 0 ? "/warm-up" : "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("ActionManagerQueuedGets" + suffix).c_str(), BM_ActionManagerQueuedGets,
                                     round > 0)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CurlMultiNineParallelGets" + suffix).c_str(), BM_CurlMultiNineParallelGets,
                                     round > 0)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
