#include "video/VideoErrors.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kVideoError = "録画を動画に変換できません";

} // namespace

PictureError videoError()
{
    return PictureError(std::string(kVideoError));
}
