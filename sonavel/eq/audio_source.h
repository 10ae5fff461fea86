#pragma once
// The analyser's audio input: unsigned 8-bit mono samples at 48 kHz, delivered in
// blocks from a capture thread.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace dq5 {

inline constexpr int CaptureSampleRate = 48000;
inline constexpr int CaptureBlockSamples = 1024;

class AudioSource {
public:
    // Called on the capture thread with each filled block.
    using BlockHandler = std::function<void(const std::uint8_t* data, std::size_t count)>;

    virtual ~AudioSource() = default;
    // Opens the default input and starts delivering; false when there is no usable
    // input (no device, or it cannot give the format).
    virtual bool Start(BlockHandler handler) = 0;
    // Stops delivering; no handler call runs after it returns.
    virtual void Stop() = 0;
};

} // namespace dq5
