/*
 * Passes painted pixels on to the current picture and marks their tiles as changed.
 */
#include "recording/RecordingTarget.h"

#include "picture/Picture.h"

RecordingTarget::RecordingTarget(Picture &picture)
    : picture_(&picture), tiles_(picture.width(), picture.height())
{}

void RecordingTarget::setPixel(int x, int y, TColor color)
{
    picture_->setPixel(x, y, color);
    tiles_.mark(x, y);
}

void RecordingTarget::setPicture(Picture &picture)
{
    picture_ = &picture;
    // tiles_ is not rebuilt for the new picture's size.
    tiles_.markAll();
}
