#pragma once

#include "TestSignals.h"

#include <vector>

namespace benchinput
{
    /** 2^16 pairs of independent white noise at half scale, the same every
        run; blocks are taken from it one after the other, wrapping around. */
    struct StereoNoise
    {
        static constexpr int length = 1 << 16;

        std::vector<float> left, right;

        StereoNoise()
        {
            testsignals::Noise noise (12345);
            left = noise.block (length);
            right = noise.block (length);
        }
    };

    inline StereoNoise& stereoNoise()
    {
        static StereoNoise noise;
        return noise;
    }
}
