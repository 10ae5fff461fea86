#pragma once
// Test doubles: a transport that records what is written and a history list.

#include "sonavel/link/transport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dq5::test {

class RecordingTransport : public Transport {
public:
    bool IsOpen() const override { return open; }
    WriteStatus WriteBytes(std::span<const std::uint8_t> bytes) override {
        writes.emplace_back(bytes.begin(), bytes.end());
        return next;
    }
    WriteStatus WriteReport(std::span<const std::uint8_t> report) override {
        reports.emplace_back(report.begin(), report.end());
        return next;
    }
    int OutputReportLength() const override { return reportLength; }

    // Everything written, whether as raw bytes or as a report.
    std::size_t Count() const { return writes.size() + reports.size(); }
    void Clear() {
        writes.clear();
        reports.clear();
    }

    bool open = true;
    int reportLength = 65;
    WriteStatus next{};
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<std::vector<std::uint8_t>> reports;
};

class RecordingHistory : public HistorySink {
public:
    void AddToHistory(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

} // namespace dq5::test
