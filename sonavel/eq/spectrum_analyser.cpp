// Spectrum analyser: capture hand-over, pace, transform (KissFFT) and bar rows.
#include "sonavel/eq/spectrum_analyser.h"

#include "sonavel/eq/filter_response.h"

#include <kiss_fft.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dq5 {

// ComputeSpectrum hands the std::complex<float> arrays to kiss_fft through reinterpret_cast as
// kiss_fft_cpx, which needs both types to have the same size.
static_assert(sizeof(std::complex<float>) == sizeof(kiss_fft_cpx),
              "the transform works on the complex arrays in place");

const std::array<double, WeightedSlots> BarWeights = {
    0.40, 0.42, 0.25, 0.47, 0.30, 0.53, 0.76, 0.69, 0.73, 0.57, 0.31, 0.45, 0.79, 0.84, 0.89, 0.94,
    0.90, 0.92, 0.95, 0.77, 0.86, 0.93, 0.86, 0.89, 0.93, 0.87, 0.91, 0.85, 0.99, 0.94, 0.99, 0.94,
    0.96, 0.92, 0.95, 0.97, 0.96, 0.93, 0.96, 0.99, 0.93, 0.97, 0.96, 0.95, 0.99, 0.94, 0.99};

// Plans a forward transform (inverse flag 0) of SpectrumLength points. in_ and out_ are sized once
// here, which is why ComputeSpectrum allocates nothing.
SpectrumAnalyser::SpectrumAnalyser()
    : in_(SpectrumLength), out_(SpectrumLength),
      plan_(kiss_fft_alloc(SpectrumLength, 0, nullptr, nullptr)) {
    if (plan_ == nullptr) {
        throw std::bad_alloc();
    }
}

SpectrumAnalyser::~SpectrumAnalyser() {
    kiss_fft_free(plan_);
}

void SpectrumAnalyser::SetOn(bool on) {
    on_ = on;
    if (on) {
        frozen_ = false;
    }
}

void SpectrumAnalyser::OnAudioRecord(const std::uint8_t* data, std::size_t count) {
    // While off, frozen or dragging, the previous block is kept, so later transforms repeat the
    // last spectrum.
    if (!on_ || frozen_ || dragging_ || count == 0 || data == nullptr) {
        return;
    }
    const std::size_t n = std::min<std::size_t>(count, AnalysedSamples);
    // The lock guards block_ and blockSize_ against ComputeSpectrum reading them on the window
    // thread.
    const std::lock_guard lock(blockLock_);
    std::copy_n(data, n, block_.begin());
    blockSize_ = n;
}

SpectrumAnalyser::TickResult SpectrumAnalyser::Tick(bool auxPage) {
    if (!on_ || !auxPage) {
        return TickResult::Idle;
    }
    // Counting runs 1..11: tick 5 computes, and tick 11 asks for a drawing and restarts, so every
    // 11 counted ticks give one transform and one drawing. ticks_ keeps its value while off or
    // away from the page.
    ++ticks_;
    if (ticks_ == 5) {
        ComputeSpectrum();
        return TickResult::Computed;
    }
    if (ticks_ > 10) {
        ticks_ = 0;
        return TickResult::Draw;
    }
    return TickResult::Idle;
}

void SpectrumAnalyser::ComputeSpectrum() {
    std::size_t n = 0;
    {
        // Only the copy happens under the lock, so the capture thread never waits for the
        // transform.
        const std::lock_guard lock(blockLock_);
        n = blockSize_;
        std::copy_n(block_.begin(), n, work_.begin());
    }
    for (std::size_t i = 0; i < AnalysedSamples; ++i) {
        // Bytes are unsigned samples centred on 128: 128 maps to 0, 0 to -1 and 255 to about 0.99.
        // Entries 1024..2047 of in_ are never written and keep their initial zero, padding the
        // transform.
        const float v = i < n ? static_cast<float>(work_[i]) / 128.0f - 1.0f : 0.0f;
        in_[i] = {v, 0.0f};
    }
    kiss_fft(plan_, reinterpret_cast<const kiss_fft_cpx*>(in_.data()),
             reinterpret_cast<kiss_fft_cpx*>(out_.data()));
    // The lowest bins carry the input's offset and hum: damp them by 0.1 k^3.
    for (int k = 0; k < 3; ++k) {
        // Bin 0 is multiplied by 0, bin 1 by 0.1 and bin 2 by 0.8.
        out_[static_cast<std::size_t>(k)] *= static_cast<float>(0.1 * k * k * k);
    }
}

double SpectrumAnalyser::Magnitude(int bin) const {
    if (bin < 0 || bin >= SpectrumLength) {
        return 0;
    }
    const std::complex<float> c = out_[static_cast<std::size_t>(bin)];
    const long double re = c.real();
    const long double im = c.imag();
    return static_cast<float>(std::sqrt(re * re + im * im));
}

double SpectrumAnalyser::MagToY(double m, int height) const {
    // With the low trigger the scale reaches down to -64 dB instead of -52 dB, so quieter bins
    // still rise above the bottom row.
    const double floor = lowTrigger_ ? -64.0 : -52.0;
    if (m > MagnitudeClamp) {
        m = MagnitudeClamp;
    } else if (m == 0) {
        // Replacing 0 keeps log10 finite; such a bin then lands on the floor.
        m = 0.001;
    }
    double d = 20.0 * std::log10(m / MagnitudeReference);
    if (d < floor) {
        d = floor;
    } else if (d > 0) {
        d = 0;
    }
    // Rows grow downward, so a louder bin gives a smaller row. With height 100 and floor -52, m =
    // 12.8 is -20 dB and maps to 98 - 32/52·99 ≈ 37.1.
    return (height - 2) - (d - floor) / (0 - floor) * (height - 1);
}

void SpectrumAnalyser::BarRows(const EqGeometry& g, std::vector<double>& rows) const {
    rows.resize(static_cast<std::size_t>(g.Width) + 1);
    // For example, Width 600 gives slots of 5 columns, each sampled at its third column (halfSlot
    // 2). 1000 Hz there reads bin round(1000/23) = 43.
    const int s = std::max(1, g.Width / BarSlotDivisor);
    const int halfSlot = s / 2; // each slot shows the frequency at its middle
    double y = g.Height;
    for (int x = 0; x <= g.Width; ++x) {
        if (x % s == 0) {
            const double f = g.XToFreq(x + halfSlot);
            const int k = static_cast<int>(RoundHalfEven(f / SpectrumBinHz));
            y = MagToY(Magnitude(k), g.Height);
            if (x / s < WeightedSlots) {
                y *= BarWeights[static_cast<std::size_t>(x / s)];
            }
        } else if (x % s > s - 3) {
            y = g.Height; // the last two columns of a slot stay empty
        }
        rows[static_cast<std::size_t>(x)] = y;
    }
}

} // namespace dq5
