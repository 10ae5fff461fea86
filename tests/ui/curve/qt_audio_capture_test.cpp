// The Qt audio capture reports a missing input instead of hanging or crashing.
#include "sonavel/ui/curve/qt_audio_capture.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace dq5 {
namespace {

// Everything written to stderr while `run` runs.
std::string StderrOf(const std::function<void()>& run) {
    std::fflush(stderr);
    char path[] = "/tmp/dq5-audio-stderr-XXXXXX";
    const int file = ::mkstemp(path);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    ::lseek(file, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read(file, buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(file);
    ::unlink(path);
    return text;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Runs first: the line about the missing input is said once per process.
TEST(QtAudioCapture, WithoutASoundServerSaysSoOnceInItsOwnWords) {
    bool started = false;
    const std::string err = StderrOf([&] {
        for (int i = 0; i < 2; ++i) {
            QtAudioCapture capture;
            started = capture.Start([](const std::uint8_t*, std::size_t) {}) || started;
        }
    });
    if (started) {
        GTEST_SKIP() << "this machine has an audio input";
    }
    EXPECT_EQ(Count(err, "no audio input"), 1u) << err;
    EXPECT_EQ(err.find("PulseAudioService"), std::string::npos) << err;
    EXPECT_EQ(err.find("qt.multimedia"), std::string::npos) << err;
}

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
