#include "webp/WebPErrors.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kEncodingError = "録画を圧縮できません";

} // namespace

PictureError encodingError()
{
    return PictureError(std::string(kEncodingError));
}
