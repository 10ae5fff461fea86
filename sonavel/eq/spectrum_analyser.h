#pragma once
// The spectrum of the PC's audio input behind the auxiliary EQ curve: the capture
// hand-over, the tick pace, the transform and the bar heights.

#include "sonavel/eq/eq_geometry.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct kiss_fft_state;

namespace dq5 {

inline constexpr int SpectrumLength = 2048; // transform length
inline constexpr int AnalysedSamples = 1024;
inline constexpr double SpectrumBinHz = 23; // the drawing takes bin k to lie at 23 k Hz
inline constexpr int BarSlotDivisor = 120;  // slot width = picture width div 120
inline constexpr double MagnitudeReference = 128;
inline constexpr double MagnitudeClamp = 120;
inline constexpr int WeightedSlots = 47;
extern const std::array<double, WeightedSlots> BarWeights;

class SpectrumAnalyser {
public:
    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Capture thread: keeps a copy of the block unless the analyser is off, frozen
    // or a curve point is being dragged. Only the first 1024 samples are kept.
    void OnAudioRecord(const std::uint8_t* data, std::size_t count);

    // Window thread.
    bool AudioFound() const { return audioFound_; }
    void SetAudioFound(bool found) { audioFound_ = found; }
    bool On() const { return on_; }
    // Switching on also lifts a freeze.
    void SetOn(bool on);
    bool Frozen() const { return frozen_; }
    void SetFrozen(bool frozen) { frozen_ = frozen; }
    bool LowTrigger() const { return lowTrigger_; }
    void SetLowTrigger(bool low) { lowTrigger_ = low; }
    void SetDragging(bool dragging) { dragging_ = dragging; }

    enum class TickResult { Idle, Computed, Draw };
    // One 10 ms tick: counts only while on and `auxPage`; computes on the 5th tick
    // and asks for a drawing when the count passes 10.
    TickResult Tick(bool auxPage);
    int Ticks() const { return ticks_; }

    // Transforms the last block (silence before the first one; missing samples of a
    // short block count as silence). Allocates nothing.
    void ComputeSpectrum();
    double Magnitude(int bin) const;

    // Pixel row of a magnitude on a picture `height` rows high.
    double MagToY(double magnitude, int height) const;

    // Row up to which each pixel column 0..Width is drawn (Height: nothing drawn).
    // `rows` is resized to Width + 1 and keeps its capacity.
    void BarRows(const EqGeometry& g, std::vector<double>& rows) const;

private:
    std::atomic<bool> on_{false};
    std::atomic<bool> frozen_{false};
    std::atomic<bool> dragging_{false};
    bool audioFound_ = true;
    bool lowTrigger_ = false;
    int ticks_ = 0;

    std::mutex blockLock_;
    std::array<std::uint8_t, AnalysedSamples> block_{}; // CaptureBlock
    std::size_t blockSize_ = 0;

    std::array<std::uint8_t, AnalysedSamples> work_{};
    std::vector<std::complex<float>> in_;  // SpectrumIn
    std::vector<std::complex<float>> out_; // SpectrumOut
    kiss_fft_state* plan_ = nullptr;
};

} // namespace dq5
