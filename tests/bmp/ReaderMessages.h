#pragma once

#include <cstdint>
#include <string>

// What the bitmap reader says when it refuses a file, as the user reads it, and the black pixel
// the tests' pictures start from.
inline const std::string kInvalid = "ビットマップイメージが不正です";
inline const std::string kReadError = "ストリームからの読み込みエラー";
inline constexpr std::uint32_t kBlack = 0xff000000u;
