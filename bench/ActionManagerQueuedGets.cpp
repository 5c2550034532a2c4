// Throughput of queued small GETs through the REST action manager, against libcurl's own
// multi interface running nine parallel transfers on the same local server. Argument 0 is the
// test stand-in server; argument 1 a plain server with Nagle's algorithm off, since the
// stand-in writes headers and body apart and so waits for delayed ACKs on every reply.
#include "RestServer.ActionManager.h"
#include "StandinHttpServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int RequestCount = 10000;
constexpr int ParallelTransfers = 9;

TStandinHttpServer *GServer = nullptr;
int GPlainPort = 0;
// Requests and seconds over every iteration, per server.
double GManagerSeconds[2] = {0, 0};
double GCurlSeconds[2] = {0, 0};
int GManagerRequests[2] = {0, 0};
int GCurlRequests[2] = {0, 0};

int PortOf(int AServer)
{
    return AServer == 0 ? GServer->Port() : GPlainPort;
}

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

void BM_ActionManagerQueuedGets(benchmark::State &AState)
{
    TBaseRestActionManager manager;
    manager.SetProto(QStringLiteral("http://"));
    manager.SetServer(QStringLiteral("127.0.0.1"));
    const int serverKind = static_cast<int>(AState.range(0));
    manager.SetPort(PortOf(serverKind));
    manager.SetRestRootURI(QStringLiteral("/restapi"));
    manager.SetUsername(QStringLiteral("farmer"));
    manager.SetPassword(QStringLiteral("milk"));
    for (auto _ : AState) {
        GServer->ClearRequests();
        int done = 0;
        int failed = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < RequestCount; ++i)
            manager.CreateRestAction()
                ->SetRestURI(QStringLiteral("/ping"))
                ->GetASync([&](const IRestResultPtr &AResult) {
                    ++done;
                    failed += AResult->GetSuccessful() ? 0 : 1;
                });
        while (done < RequestCount)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        GManagerSeconds[serverKind] += Seconds(start);
        GManagerRequests[serverKind] += RequestCount;
        if (failed > 0)
            AState.SkipWithError("requests failed");
    }
    AState.SetItemsProcessed(AState.iterations() * RequestCount);
}

size_t Discard(char *, size_t ASize, size_t ACount, void *)
{
    return ASize * ACount;
}

void BM_CurlMultiNineParallelGets(benchmark::State &AState)
{
    const int serverKind = static_cast<int>(AState.range(0));
    const std::string url = "http://127.0.0.1:" + std::to_string(PortOf(serverKind)) + "/restapi/ping";
    CURLM *multi = curl_multi_init();
    std::vector<CURL *> handles;
    curl_slist *headers = curl_slist_append(nullptr, "Authorization: Basic ZmFybWVyOm1pbGs=");
    headers = curl_slist_append(headers, "Accept-Encoding: gzip, deflate");
    for (int i = 0; i < ParallelTransfers; ++i) {
        CURL *handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "VELMORA-Tarn Rest Client");
        handles.push_back(handle);
    }
    for (auto _ : AState) {
        GServer->ClearRequests();
        int started = 0;
        int done = 0;
        int failed = 0;
        const auto start = std::chrono::steady_clock::now();
        for (CURL *handle : handles) {
            curl_multi_add_handle(multi, handle);
            ++started;
        }
        while (done < RequestCount) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                CURL *handle = message->easy_handle;
                long status = 0;
                curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
                failed += message->data.result == CURLE_OK && status == 200 ? 0 : 1;
                ++done;
                curl_multi_remove_handle(multi, handle);
                if (started < RequestCount) {
                    curl_multi_add_handle(multi, handle);
                    ++started;
                }
            }
            if (done < RequestCount)
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        GCurlSeconds[serverKind] += Seconds(start);
        GCurlRequests[serverKind] += RequestCount;
        if (failed > 0)
            AState.SkipWithError("requests failed");
    }
    AState.SetItemsProcessed(AState.iterations() * RequestCount);
    for (CURL *handle : handles)
        curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
}

BENCHMARK(BM_ActionManagerQueuedGets)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ActionManagerQueuedGets)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMultiNineParallelGets)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMultiNineParallelGets)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TStandinHttpServer server;
    server.On(QStringLiteral("GET"), QStringLiteral("/restapi/ping"), TStandinHttpServer::Text(200, "pong"));
    GServer = &server;

    httplib::Server plain;
    plain.new_task_queue = [] { return new httplib::ThreadPool(32); };
    plain.set_tcp_nodelay(true);
    plain.Get("/restapi/ping", [](const httplib::Request &, httplib::Response &AResponse) {
        AResponse.set_content("pong", "text/plain");
    });
    GPlainPort = plain.bind_to_any_port("127.0.0.1");
    std::thread listener([&plain] { plain.listen_after_bind(); });
    while (!plain.is_running())
        std::this_thread::yield();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plain.stop();
    listener.join();
    const char *names[2] = {"stand-in server", "no-delay server"};
    for (int i = 0; i < 2; ++i)
        if (GManagerSeconds[i] > 0 && GCurlSeconds[i] > 0) {
            const double manager = GManagerRequests[i] / GManagerSeconds[i];
            const double curl = GCurlRequests[i] / GCurlSeconds[i];
            std::printf("queued GETs, %s: action manager %.0f/s, curl multi (9 parallel) %.0f/s, ratio %.2fx\n",
                        names[i], manager, curl, manager / curl);
        }
    return 0;
}
