#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes a finished recording's bytes as the file fileName, replacing the file only once the new
// one is complete. Throws PictureError with the message of a failed save.
void saveRecording(std::span<const std::uint8_t> bytes, const std::string &fileName);
