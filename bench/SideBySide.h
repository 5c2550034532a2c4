#pragma once

// Our code and a reference doing the same work, timed side by side in alternate rounds.
//
// The machine is shared with builds and other programs, so one run of each says little. Each
// pair gets one warm-up round (not counted), then the two take turns for a number of rounds;
// a round runs its function a fixed number of times and records the mean time of one run.
// The summary gives each side's median with the spread of its rounds, the ratio of the
// medians (as time and as speed) and the range of the per-round ratios, and the machine's
// load averages at the start and at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SideBySide {

struct TPair
{
    std::string Name;
    // Bytes one run handles; 0 when a speed in bytes per second means nothing.
    double Bytes = 0;
    std::vector<double> Ours;
    std::vector<double> Reference;
};

inline std::vector<std::unique_ptr<TPair>> &Pairs()
{
    static std::vector<std::unique_ptr<TPair>> pairs;
    return pairs;
}

inline std::string LoadAverage()
{
    char text[128] = {};
    if (FILE *load = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, load))
            text[0] = 0;
        std::fclose(load);
    }
    std::string result(text);
    // The first three fields: load over 1, 5 and 15 minutes.
    for (int i = 0, spaces = 0; i < int(result.size()); ++i)
        if (result[size_t(i)] == ' ' && ++spaces == 3)
            return result.substr(0, size_t(i));
    return result;
}

inline std::string &StartLoad()
{
    static std::string load = LoadAverage();
    return load;
}

// A run that fails calls AState.SkipWithError itself; its round is not recorded.
using TRun = std::function<void(benchmark::State &AState)>;

// Registers the pair's rounds in the order they run: warm-up, then ours and the reference
// in turn. Call before benchmark::RunSpecifiedBenchmarks.
inline void Register(const std::string &AName, const TRun &AOurs, const TRun &AReference, int ARounds = 7,
                     int ARunsPerRound = 1, double ABytes = 0)
{
    StartLoad();
    Pairs().push_back(std::make_unique<TPair>(TPair{AName, ABytes, {}, {}}));
    TPair *pair = Pairs().back().get();
    const auto timed = [ARunsPerRound](const TRun &ARun, std::vector<double> *ATimes) {
        return [ARun, ATimes, ARunsPerRound](benchmark::State &AState) {
            for (auto _ : AState) {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < ARunsPerRound; ++i)
                    ARun(AState);
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / ARunsPerRound;
                AState.SetIterationTime(seconds);
                if (ATimes && !AState.error_occurred())
                    ATimes->push_back(seconds);
            }
        };
    };
    for (int round = 0; round <= ARounds; ++round) {
        const std::string suffix = round == 0 ? "/warm-up" : "/round:" + std::to_string(round);
        for (const auto &[side, run, times] :
             {std::tuple{"/ours", AOurs, &pair->Ours}, std::tuple{"/reference", AReference, &pair->Reference}})
            benchmark::RegisterBenchmark((AName + side + suffix).c_str(), timed(run, round == 0 ? nullptr : times))
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
}

inline double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

inline void PrintSide(const char *ASide, const TPair &APair, const std::vector<double> &ATimes)
{
    const double median = Median(ATimes);
    const auto [low, high] = std::minmax_element(ATimes.begin(), ATimes.end());
    std::printf("  %-10s median %9.3f ms  min %9.3f  max %9.3f  spread %4.1f%%", ASide, median * 1e3, *low * 1e3,
                *high * 1e3, 100 * (*high - *low) / median);
    if (APair.Bytes > 0)
        std::printf("  %6.2f GB/s", APair.Bytes / median / 1e9);
    std::printf("\n");
}

// Prints every pair whose rounds all ran.
inline void PrintSummary()
{
    std::printf("\nside by side, medians of alternate rounds; load average at start %s, at end %s\n",
                StartLoad().c_str(), LoadAverage().c_str());
    for (const auto &pair : Pairs()) {
        if (pair->Ours.empty() || pair->Ours.size() != pair->Reference.size()) {
            std::printf("%s: not every round ran, no summary\n", pair->Name.c_str());
            continue;
        }
        std::printf("%s (%zu rounds)\n", pair->Name.c_str(), pair->Ours.size());
        PrintSide("ours", *pair, pair->Ours);
        PrintSide("reference", *pair, pair->Reference);
        std::vector<double> ratios;
        for (size_t i = 0; i < pair->Ours.size(); ++i)
            ratios.push_back(pair->Ours[i] / pair->Reference[i]);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        const double ratio = Median(pair->Ours) / Median(pair->Reference);
        std::printf("  time ours/reference %.2fx (speed %.2fx); per-round time ratios min %.2fx max %.2fx\n", ratio,
                    1 / ratio, *low, *high);
    }
}

} // namespace SideBySide
