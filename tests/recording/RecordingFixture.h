#pragma once

#include "DecodedAnimation.h"
#include "engine/CutEngine.h"
#include "picture/Picture.h"
#include "recording/BleedRecording.h"
#include "tests/support/ScriptedRandom.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// What the dripping slots draw in a tick: all move, none moves, or every other one moves.
enum class Drips
{
    Move,
    Stay,
    EveryOther,
};

// A drawing on which the engine cuts and drips through a recording, without a window, and the
// frames a player should see: after every tick the picture itself is noted as the frame to come,
// or as a longer showing of the frame before when it did not change.
class RecordingFixture : public testing::Test
{
protected:
    RecordingFixture();
    ~RecordingFixture() override;

    // Records from now on: the engine paints the picture through the recording.
    void startRecording(RecordingSettings settings = {});
    // A cut from (fromX, y) to (toX - 1, y) in which every pixel drips dripSteps pixels down.
    void cut(int fromX, int toX, int y, int dripSteps);
    // One tick of the engine with what the dripping slots draw, then one of the recording.
    RecordingState tick(Drips drips = Drips::Stay);
    // Finishes the recording and decodes the file.
    DecodedAnimation finishAndDecode();
    // Expects the animation to have the picture's size at the start and to show the frames noted,
    // each for as long as noted, pixel for pixel.
    void expectNotedFrames(const DecodedAnimation &animation) const;

    // The picture being cut: picture, or another one put in its place.
    Picture *shown = &picture;
    Picture picture;
    ScriptedRandom random;
    CutEngine engine{random};
    std::optional<BleedRecording> recording;
    std::vector<DecodedFrame> noted;

private:
    int recordedWidth_ = 0;
    int recordedHeight_ = 0;
};
