#pragma once

#include "MeasurementTypes.h"

/** Exponentially smoothed second moments of a stereo signal.

    Each power follows a one-pole smoother with the per-sample coefficient k:
    power = (p - power) * k + power.
*/
struct StereoMoments
{
    double coefficient = 0.0;  // k; 0 until prepared, then 0 < k < 1
    double leftPower = 0.0;    // smoothed l * l
    double rightPower = 0.0;   // smoothed r * r
    double crossPower = 0.0;   // smoothed l * r
    double midPower = 0.0;     // smoothed m * m, m = (l + r) * 0.5
    double sidePower = 0.0;    // smoothed s * s, s = (l - r) * 0.5

    /** Folds one sample pair into the five powers. */
    void update (double l, double r) noexcept
    {
        const double k = coefficient;
        const double m = (l + r) * 0.5;
        const double s = (l - r) * 0.5;

        leftPower = (l * l - leftPower) * k + leftPower;
        rightPower = (r * r - rightPower) * k + rightPower;
        crossPower = (l * r - crossPower) * k + crossPower;
        midPower = (m * m - midPower) * k + midPower;
        sidePower = (s * s - sidePower) * k + sidePower;
    }

    /** Derives the five measurements from the current powers; changes nothing.
        A mean power of 1e-24 or less gives the silence reading. */
    BandReading getReading() const noexcept;
};
