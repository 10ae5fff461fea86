// Arbitrary file contents through the loader of both kinds, once as they are and
// once taken as plain lines and scrambled, so the checks behind the hex layer get
// reached as well. A refused file must leave the device mirror untouched.
#include "sonavel/files/file_format.h"
#include "sonavel/model/parameter_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string ScrambleAll(std::string_view plain) {
    std::string out;
    std::size_t pos = 0;
    while (pos <= plain.size()) {
        const std::size_t end = std::min(plain.find('\n', pos), plain.size());
        out += dq5::ScrambleLine(plain.substr(pos, end - pos));
        out += "\r\n";
        pos = end + 1;
    }
    return out;
}

void LoadChecked(std::string_view bytes) {
    for (const auto kind : {dq5::FileKind::Param, dq5::FileKind::Eq}) {
        dq5::ParameterStore store;
        store.SetDeviceValue(dq5::MakeAddr(dq5::FirstFileModule(kind), 0), 12345);
        const dq5::MirrorTable before = store.DeviceMirror();
        dq5::LineBuffer buffer;
        const auto r = dq5::LoadFileBytes(kind, bytes, buffer, store);
        const bool consistent = r.Ok() || store.DeviceMirror() == before;
        if (!consistent) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LoadChecked(bytes);
    LoadChecked(ScrambleAll(bytes));
    return 0;
}
