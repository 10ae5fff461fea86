#pragma once
// The analyser's audio input through Qt Multimedia: the default input device,
// unsigned 8-bit mono at 48 kHz, read on a capture thread of its own and handed
// on in blocks of 1024 samples.

#include "sonavel/eq/audio_source.h"

#include <memory>

namespace dq5 {

class QtAudioCapture : public AudioSource {
public:
    QtAudioCapture();
    ~QtAudioCapture() override;
    QtAudioCapture(const QtAudioCapture&) = delete;
    QtAudioCapture& operator=(const QtAudioCapture&) = delete;

    bool Start(BlockHandler handler) override;
    void Stop() override;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace dq5
