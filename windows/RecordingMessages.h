#pragma once

#include "recording/RecordingState.h"

#include <QString>
#include <cstdint>

class PictureError;

// What the user is told when a recording stopped by itself, its file's byte limit being
// maxFileBytes, and for Failed the failure's message; empty for Recording.
QString stopMessage(RecordingState state, std::uint64_t maxFileBytes,
                    const QString &failure = QString());

// What the user is told when saving a recording failed: the failure's own message and, when the
// system said why, its reason in the C library's Japanese words.
QString saveFailureMessage(const PictureError &error);
