#pragma once

// Loading a firmware image from a .bin file.

#include "flashwell/core/command.h"

#include <cstdint>
#include <memory>
#include <string>

namespace flashwell {

enum class ImageLoadError { None, CannotOpen, TooLarge, ReadFailed };

struct ImageLoadResult {
    ImageLoadError error = ImageLoadError::None;
    std::uintmax_t fileSize = 0;
    std::shared_ptr<const ImageBytes> bytes; // set only without error
};

// Reads the whole file. An image over 10 MiB or one that cannot be read
// completely is refused: a cut or short image would flash broken firmware.
ImageLoadResult LoadImageFile(const std::string& path);

} // namespace flashwell
