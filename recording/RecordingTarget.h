#pragma once

#include "core/PaintTarget.h"
#include "recording/ChangedTiles.h"

class Picture;

// The paint target a recording puts between the engine and the picture: every pixel goes on to the
// picture, and the tile it falls in is marked as changed for the next frame.
class RecordingTarget final : public PaintTarget
{
public:
    // The tiles cover the picture at its size now, the size of the recording.
    explicit RecordingTarget(Picture &picture);

    void setPixel(int x, int y, TColor color) override;

    Picture &picture() const { return *picture_; }
    // Paints on picture from now on, and counts all of it as changed: it replaced the picture, or
    // changed it other than pixel by pixel.
    void setPicture(Picture &picture);

    ChangedTiles &changedTiles() { return tiles_; }

private:
    Picture *picture_;
    ChangedTiles tiles_;
};
