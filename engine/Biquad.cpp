/*
 * Designs a Butterworth low-pass or high-pass section by the bilinear transform, divides every
 * coefficient by a0 so the recursion needs no division, and clears the state so that a new prepare
 * carries no old samples.
 */
#include "Biquad.h"

#include <cmath>

void Biquad::prepare (double sampleRate, double cutoffHz, bool highPass) noexcept
{
    // The operation order below is deliberate: results are compared bit for bit.
    const double w = (cutoffHz * 6.283185307179586) / sampleRate;
    const double c = std::cos (w);
    const double s = std::sin (w);
    // Dividing sin w by sqrt 2 is sin w / (2Q) with Q = 1/sqrt 2.
    const double alpha = s / 1.4142135623730951;
    const double a0 = alpha + 1.0;

    double e;

    if (highPass)
    {
        e = c + 1.0;
        b1 = -e / a0;
    }
    else
    {
        e = 1.0 - c;
        b1 = e / a0;
    }

    b0 = (e * 0.5) / a0;
    b2 = b0;
    a1 = (c * -2.0) / a0;
    a2 = (1.0 - alpha) / a0;
    z1 = 0.0;
    z2 = 0.0;
}
