/*
 * Builds the encoding error around a compile-time Japanese text, which ErrorGuard translates only
 * when reporting.
 */
#include "webp/WebPErrors.h"

#include "core/Translatable.h"

namespace {

constexpr const char *kEncodingError = VRELL_TRANSLATABLE("PictureErrors", "録画を圧縮できません");

} // namespace

PictureError encodingError()
{
    return PictureError({MessagePart{kEncodingError}});
}
