/*
 * Wraps one fixed message in a PictureError, which checkFfmpeg() throws for failures other than
 * ENOMEM.
 */
#include "video/VideoErrors.h"

#include "core/Translatable.h"

namespace {

constexpr const char *kVideoError =
    VRELL_TRANSLATABLE("PictureErrors", "録画を動画に変換できません");

} // namespace

PictureError videoError()
{
    return PictureError({MessagePart{kVideoError}});
}
