#pragma once

/** One second-order section in transposed direct form II.

    A default-constructed section is the identity (b0 = 1, everything else 0).
*/
struct Biquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1 = 0.0;
    double z2 = 0.0;

    /** Designs a Butterworth (Q = 1/sqrt 2) low-pass or high-pass section by the
        bilinear transform, and clears the state. */
    void prepare (double sampleRate, double cutoffHz, bool highPass) noexcept;

    /** Filters one sample and advances the state. */
    double process (double x) noexcept
    {
        const double y = x * b0 + z1;
        z1 = (x * b1 - y * a1) + z2;
        z2 = x * b2 - y * a2;
        return y;
    }
};

/** Fourth-order Linkwitz-Riley crossover: two Butterworth low-pass sections
    for the low branch and two Butterworth high-pass sections for the high
    branch, all at the same cutoff. Both branches are fed the same input; no
    polarity inversion and no all-pass compensation is applied.
*/
struct LinkwitzRileySplit
{
    struct Output
    {
        double low;
        double high;
    };

    Biquad lowA;
    Biquad lowB;
    Biquad highA;
    Biquad highB;

    /** Designs lowA, lowB (low-pass) then highA, highB (high-pass) and clears their states. */
    void prepare (double sampleRate, double cutoffHz) noexcept
    {
        lowA.prepare (sampleRate, cutoffHz, false);
        lowB.prepare (sampleRate, cutoffHz, false);
        highA.prepare (sampleRate, cutoffHz, true);
        highB.prepare (sampleRate, cutoffHz, true);
    }

    /** Splits one sample; the low branch is computed first. */
    Output process (double x) noexcept
    {
        Output out;
        out.low = lowB.process (lowA.process (x));
        out.high = highB.process (highA.process (x));
        return out;
    }
};
