// Arbitrary file contents through the loader of both kinds. A refused file must
// leave the device mirror untouched and start no transfer; an accepted one starts
// exactly one transfer and shows nothing.
#include "sonavel/files/param_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class CountingUi : public dq5::FileUi {
public:
    void ShowFileMessage(const dq5::FileText&) override { ++Messages; }
    void DisCheckWindow(int) override { ++Steps; }
    int Messages = 0;
    int Steps = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto kind : {dq5::FileKind::Param, dq5::FileKind::Eq}) {
        dq5::ParameterStore store;
        store.SetDeviceValue(dq5::MakeAddr(kind == dq5::FileKind::Param ? 0 : 22, 0), 12345);
        const dq5::MirrorTable before = store.DeviceMirror;
        CountingUi ui;
        dq5::ParamFiles files({}, store, ui);
        dq5::LineBuffer buffer;
        const auto r = files.LoadParamBytes(kind, bytes, buffer);
        const bool consistent =
            r.Ok() ? (ui.Steps == 1 && ui.Messages == 0)
                   : (ui.Steps == 0 && ui.Messages == 1 && store.DeviceMirror == before);
        if (!consistent) {
            std::abort();
        }
    }
    return 0;
}
