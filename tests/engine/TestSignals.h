#pragma once

#include "StereoAnalyser.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace testsignals
{
    /** Deterministic white noise in [-1, 1), the same on every platform. */
    class Noise
    {
    public:
        explicit Noise (uint64_t seed = 0x9e3779b97f4a7c15ull) : state (seed) {}

        double next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<double> (state >> 11) * 0x1.0p-52 - 1.0;
        }

        std::vector<float> block (int n)
        {
            std::vector<float> v (static_cast<size_t> (n));
            for (auto& x : v)
                x = static_cast<float> (next() * 0.5);
            return v;
        }

    private:
        uint64_t state;
    };

    inline std::vector<float> sine (int n, double frequency, double sampleRate, double amplitude = 1.0)
    {
        std::vector<float> v (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (6.283185307179586 * frequency * i / sampleRate));
        return v;
    }

    /** The analyser is large (its scope ring alone is 128 KiB), so tests keep it on the heap. */
    inline std::unique_ptr<StereoAnalyser> makeAnalyser()
    {
        return std::make_unique<StereoAnalyser>();
    }
}
