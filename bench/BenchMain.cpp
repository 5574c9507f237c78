/*
 * Runs every registered benchmark under the framework's GUI initialiser and reports them through a
 * console reporter that prints a summary table after the usual output. As runs arrive, each is
 * stored in a map keyed by run name, and a median aggregate takes precedence over a plain run of
 * the same name. Once all benchmarks are done, the summary looks up fixed run names and counter
 * keys and formats them. A figure whose run or counter is absent prints as "-". The names looked
 * up must match the benchmark names and argument names exactly as registered, or the table shows
 * dashes.
 */
#include "StereoAnalyser.h"
#include "VeskAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
    /** The console output as usual, then a short table of the figures that
        matter: the median of the repetitions when there are several, else the
        single run. */
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        // Tabular mode prints each counter as its own column instead of inline text.
        SummaryReporter() : ConsoleReporter (OO_Tabular) {}

        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                // With repetitions, the library reports the plain runs followed by aggregates such
                // as mean, median and stddev; only the median is wanted here.
                const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

                // Aggregates other than the median, and runs that stopped with an error.
                if ((run.run_type == Run::RT_Aggregate && ! isMedian) || run.iterations == 0)
                    continue;

                // The run name excludes the aggregate's suffix, so the repetitions and their
                // median share one entry, which operator[] creates empty on first sight.
                auto& entry = results[run.run_name.str()];

                // A median always overwrites, while a plain run overwrites only an entry not
                // already set from a median. With three repetitions followed by a median, the
                // entry ends holding the median. With a single run, that run stands.
                if (isMedian || ! entry.fromMedian)
                {
                    entry.fromMedian = isMedian;
                    entry.repetitions = static_cast<int> (run.repetitions);
                    // The adjusted real time is per iteration in the run's unit. For example, 2500
                    // in microseconds times 1e-3 gives 2.5 ms.
                    entry.milliseconds = run.GetAdjustedRealTime() * toMilliseconds (run.time_unit);

                    // Counter values arrive already finished by the library. For example, a
                    // per_pair rate flagged inverted is seconds per pair here.
                    for (const auto& [name, counter] : run.counters)
                        entry.counters[name] = counter.value;
                }
            }
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            printSummary();
        }

    private:
        struct Result
        {
            bool fromMedian = false;
            int repetitions = 0;
            double milliseconds = 0.0;
            std::map<std::string, double> counters;
        };

        // Factor from the run's time unit to milliseconds; an unlisted unit falls back to 1.
        static double toMilliseconds (benchmark::TimeUnit unit)
        {
            switch (unit)
            {
                case benchmark::kNanosecond:  return 1e-6;
                case benchmark::kMicrosecond: return 1e-3;
                case benchmark::kMillisecond: return 1.0;
                case benchmark::kSecond:      return 1e3;
            }
            return 1.0;
        }

        const Result* find (const std::string& name) const
        {
            const auto it = results.find (name);
            return it != results.end() ? &it->second : nullptr;
        }

        // A missing run or counter yields -1, which figure prints as "-".
        double counter (const std::string& name, const std::string& key) const
        {
            if (const auto* r = find (name))
                if (const auto it = r->counters.find (key); it != r->counters.end())
                    return it->second;
            return -1.0;
        }

        double milliseconds (const std::string& name) const
        {
            const auto* r = find (name);
            return r != nullptr ? r->milliseconds : -1.0;
        }

        // Any negative value is treated as missing, so the sentinel also survives scaling by a
        // positive factor.
        static std::string figure (double value, const char* format)
        {
            if (value < 0.0)
                return "-";

            char text[64];
            std::snprintf (text, sizeof text, format, value);
            return text;
        }

        static const char* loopName (StereoAnalyser::BlockLoop loop)
        {
            switch (loop)
            {
                case StereoAnalyser::BlockLoop::automatic:   return "automatic";
                case StereoAnalyser::BlockLoop::scalar:      return "scalar";
                case StereoAnalyser::BlockLoop::sse2Lanes:   return "sse2Lanes";
                case StereoAnalyser::BlockLoop::vectorLanes: return "vectorLanes";
                case StereoAnalyser::BlockLoop::avx2Lanes:   return "avx2Lanes";
            }
            return "?";
        }

        void printSummary() const
        {
            if (results.empty())
                return;

            // The header reports the largest repetition count seen across all entries, at least 1.
            int repetitions = 1;
            for (const auto& [name, r] : results)
                repetitions = std::max (repetitions, r.repetitions);

            auto& out = GetOutputStream();
            const auto line = [&out] (const std::string& text) { out << text << "\n"; };
            // Seconds to nanoseconds, keeping -1 as the missing marker. For example, 2.1e-8 s
            // becomes 21.0.
            const auto ns = [] (double seconds) { return seconds < 0.0 ? -1.0 : seconds * 1e9; };

            line ("");
            line ("VESK benchmark summary (" + std::string (repetitions > 1 ? "medians of " + std::to_string (repetitions) + " repetitions" : "single runs") + ")");
            line ("");
            line ("Engine: VeskAudioProcessor::processBlock, 48 kHz white noise, block loop " + std::string (loopName (StereoAnalyser::fastestBlockLoop())));
            line ("  input    block   ns per pair   % of one core at 48 kHz");

            // Builds names such as "Processor/block:512/channels:2", matching the registered
            // argument names.
            for (const char* input : { "2", "1" })
                for (const char* block : { "32", "512", "4096" })
                {
                    const double perPair = ns (counter (std::string ("Processor/block:") + block + "/channels:" + input, "per_pair"));
                    char text[128];
                    // Percent of a core is nanoseconds per pair times 48000 pairs per second,
                    // times 1e-9, times 100. For example, 20 ns gives 0.096 %. A missing -1 stays
                    // negative through the product and prints "-".
                    std::snprintf (text, sizeof text, "  %-7s %6s   %11s   %s", input[0] == '2' ? "stereo" : "mono", block,
                                   figure (perPair, "%.1f").c_str(), figure (perPair * 48000.0 * 1e-9 * 100.0, "%.3f %%").c_str());
                    line (text);
                }

            line ("");
            line ("Baselines, stereo, 512-sample blocks, interleaved on the same blocks:");
            // Each ratio is that reference's time over the engine's, so values above 1 mean the
            // engine is faster.
            line ("  scalar reference is " + figure (counter ("Ratios/block:512", "vs_scalar"), "%.2f")
                  + "x and juce::dsp version " + figure (counter ("Ratios/block:512", "vs_juce_dsp"), "%.2f")
                  + "x the engine's time");
            line ("  run alone, ns per pair: engine " + figure (ns (counter ("Processor/block:512/channels:2", "per_pair")), "%.1f")
                  + ", scalar reference " + figure (ns (counter ("ScalarReference/block:512", "per_pair")), "%.1f")
                  + ", juce::dsp " + figure (ns (counter ("JuceDspReference/block:512", "per_pair")), "%.1f"));

            std::string loops = "  analyser block loops, ns per pair:";
            // The run names carry the enumerator's integer value, as registered.
            for (auto loop : { StereoAnalyser::BlockLoop::scalar, StereoAnalyser::BlockLoop::sse2Lanes,
                               StereoAnalyser::BlockLoop::vectorLanes, StereoAnalyser::BlockLoop::avx2Lanes })
                loops += std::string (" ") + loopName (loop) + " "
                       + figure (ns (counter ("AnalyserLoop/loop:" + std::to_string (static_cast<int> (loop)), "per_pair")), "%.1f");
            line (loops);

            line ("");
            // A benchmark registered with a fixed iteration count carries "iterations:1" in its
            // name.
            line ("Processor size: " + figure (counter ("ProcessorFootprint/iterations:1", "processor_bytes"), "%.0f")
                  + " bytes (sizeof VeskAudioProcessor; StereoAnalyser " + figure (counter ("ProcessorFootprint/iterations:1", "analyser_bytes"), "%.0f") + ")");

            // The display section is skipped when neither display benchmark ran, for example when
            // a filter excluded them.
            if (find ("DisplayPaint/w:820/h:480") == nullptr && find ("DisplayTick/w:820/h:480/points:1600") == nullptr)
                return;

            line ("");
            line ("Display, ms                      820 x 480   1800 x 1100");

            const auto displayRow = [&] (const char* label, const std::string& small, const std::string& large)
            {
                char text[128];
                std::snprintf (text, sizeof text, "  %-30s %9s %13s", label,
                               figure (milliseconds (small), "%.3f").c_str(), figure (milliseconds (large), "%.3f").c_str());
                line (text);
            };

            displayRow ("tick, 1600 new points", "DisplayTick/w:820/h:480/points:1600", "DisplayTick/w:1800/h:1100/points:1600");
            displayRow ("tick, 16384 new points", "DisplayTick/w:820/h:480/points:16384", "DisplayTick/w:1800/h:1100/points:16384");
            displayRow ("paint, whole window", "DisplayPaint/w:820/h:480", "DisplayPaint/w:1800/h:1100");

            const std::string buffers = "EditorBuffers/w:1800/h:1100/iterations:1";
            line ("");
            line ("Editor buffers at 1800 x 1100: " + figure (counter (buffers, "buffer_bytes"), "%.0f") + " bytes (trail cells "
                  + figure (counter (buffers, "trail_cells_bytes"), "%.0f") + ", trail image "
                  + figure (counter (buffers, "trail_image_bytes"), "%.0f") + ", point list "
                  + figure (counter (buffers, "point_list_bytes"), "%.0f") + ")");
        }

        std::map<std::string, Result> results;
    };
}

// The display benchmarks build editors, which need the framework's message
// manager and desktop; everything runs on this one thread.
int main (int argc, char** argv)
{
    // The GUI framework must be initialised before any benchmark builds an editor, and it stays
    // alive until main returns.
    juce::ScopedJuceInitialiser_GUI framework;

    benchmark::Initialize (&argc, argv);

    // Arguments left over after the library takes its own are an error, and main exits with 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Passed as the display reporter, so its ReportRuns and Finalize are what the run drives.
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
