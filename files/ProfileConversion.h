#pragma once

#include "files/SandboxedDecoding.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>

// Converting the pixels of a bitmap from the colours of the ICC profile it embeds to sRGB. The
// profile is outside bytes, parsed by LittleCMS in the sandboxed decoding helper, which gets the
// profile and the pixels as one file in memory and hands the converted pixels back as it hands a
// decoded picture: the same conversation, limits and watchdog, and the window never waits for it.
// The decoding's pixels, once it has finished without an error, are the converted ones, of the
// same size; a profile the helper cannot use, or a helper that fails, leave the caller's pixels
// as they are.
//
// Throws PictureError when there is no memory for the file.
std::unique_ptr<SandboxedDecoding>
startProfileConversion(std::span<const std::uint32_t> pixels, int width, int height,
                       std::span<const std::uint8_t> icc, const QString &fileName,
                       SandboxedDecoding::Purpose purpose, const PictureLimits &limits);
