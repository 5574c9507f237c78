/*
 * Converts the five smoothed powers that update folds in into one BandReading, clamping each
 * measurement to a fixed range and returning the silence reading when the mean power is
 * negligible.
 */
#include "StereoMoments.h"

#include <algorithm>
#include <cmath>

BandReading StereoMoments::getReading() const noexcept
{
    BandReading reading = BandReading::silence();

    const double mean = (rightPower + leftPower) * 0.5;

    if (mean <= 1e-24)
        return reading;

    double correlation = 0.0;
    const double powerProduct = rightPower * leftPower;

    // With either channel near zero the correlation stays 0 rather than dividing by a vanishing
    // product.
    if (powerProduct > 1e-24)
    {
        const double c = crossPower / std::sqrt (powerProduct);
        correlation = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    }

    // Identical channels make mid equal to the mean, giving 0 dB; opposite polarity leaves mid
    // near 0 and the 1e-6 floor gives -60 dB.
    const double monoLoss = std::max (10.0 * std::log10 (std::max (1e-6, midPower / mean)), -60.0);

    // Mono gives 0 %, equal mid and side 100 %, pure side 200 %.
    double width = (sidePower * 200.0) / std::max (1e-24, midPower + sidePower);
    width = width > 200.0 ? 200.0 : (width < 0.0 ? 0.0 : width);

    double balance = 10.0 * std::log10 (std::max (1e-24, rightPower) / std::max (1e-24, leftPower));
    balance = balance > 60.0 ? 60.0 : (balance < -60.0 ? -60.0 : balance);

    reading.correlation = static_cast<float> (correlation);
    reading.monoLossDb = static_cast<float> (monoLoss);
    reading.widthPercent = static_cast<float> (width);
    reading.balanceDb = static_cast<float> (balance);
    reading.levelDb = static_cast<float> (10.0 * std::log10 (mean));
    return reading;
}
