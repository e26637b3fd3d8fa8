// Shared pieces of the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vkfuzz {
// Writes the input into a scratch file of this process and answers its name.
const std::string& scratchFile(const uint8_t* data, size_t size);
// Silences the framework's messages (the default handler would print and ask).
void quietMessages();
}  // namespace vkfuzz
