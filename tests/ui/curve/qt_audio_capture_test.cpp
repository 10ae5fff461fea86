// The Qt audio capture reports a missing input instead of hanging or crashing.
#include "sonavel/ui/curve/qt_audio_capture.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace dq5 {
namespace {

TEST(QtAudioCapture, WithoutAnInputDeviceStartFails) {
    if (!QMediaDevices::defaultAudioInput().isNull()) {
        GTEST_SKIP() << "this machine has an audio input";
    }
    QtAudioCapture capture;
    EXPECT_FALSE(capture.Start([](const std::uint8_t*, std::size_t) {}));
    capture.Stop(); // stopping twice is harmless
}

} // namespace
} // namespace dq5
