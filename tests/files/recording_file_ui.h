/*
 * Test double for FileUi that shows nothing. Each file message is recorded as its Chinese text,
 * English text and full result in three parallel vectors. Each link step mode goes into Steps for
 * tests to read afterwards.
 */
#pragma once
// Records what the files show and which link steps they start.

#include "sonavel/files/file_messages.h"
#include "sonavel/files/param_files.h"

#include <string>
#include <vector>

namespace dq5 {

class RecordingFileUi : public FileUi {
public:
    void ShowFileMessage(const FileResult& result) override {
        const FileText& text = FileMessage(result.Error);
        Chinese.emplace_back(text.Chinese);
        English.emplace_back(text.English);
        Results.push_back(result);
    }
    void DisCheckWindow(int uMode) override { Steps.push_back(uMode); }

    std::vector<std::string> Chinese;
    std::vector<std::string> English;
    std::vector<int> Steps;
    std::vector<FileResult> Results;
};

} // namespace dq5
