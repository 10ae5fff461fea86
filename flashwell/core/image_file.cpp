// Reading a firmware image from a .bin file, up to the 10 MiB limit.
#include "flashwell/core/image_file.h"

#include "flashwell/core/protocol.h"
#include "flashwell/core/trace.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace flashwell {

// A missing path or a directory gives CannotOpen. Size is checked against the limit before any
// buffer is allocated. Comparing gcount with the size catches a file that shrank or read short.
// bytes is set only when the whole file was read.
ImageLoadResult LoadImageFile(const std::string& path) {
    ImageLoadResult result;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.error = ImageLoadError::CannotOpen;
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.error = ImageLoadError::CannotOpen;
        return result;
    }
    result.fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = ImageLoadError::ReadFailed;
        return result;
    }
    Trace("file size = %d \n", static_cast<int>(result.fileSize));
    if (result.fileSize > kMaxImageSize) {
        result.error = ImageLoadError::TooLarge;
        return result;
    }
    auto bytes = std::make_shared<ImageBytes>(static_cast<std::size_t>(result.fileSize));
    file.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (static_cast<std::uintmax_t>(file.gcount()) != result.fileSize) {
        result.error = ImageLoadError::ReadFailed;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

} // namespace flashwell
