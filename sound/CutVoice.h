#pragma once

#include "sound/NoiseSource.h"

#include <cstddef>
#include <cstdint>

// The sound of the knife: white noise through a band-pass filter, which sounds like a blade
// drawn through paper. The faster the cut, the louder the sound and the higher the band, with a
// hiss on top; a random roughness makes it scrape rather than hum. It starts with the first cut
// pixel and dies away soon after the last: the knife is heard only while it moves.
class CutVoice
{
public:
    explicit CutVoice(std::uint32_t seed);

    // The knife cut this many pixels in the time of the next frames: the cut's speed.
    void cut(std::uint64_t pixels, std::size_t frames);
    // Adds the next frames of the sound to samples.
    void render(float *samples, std::size_t frames);
    // Whether the voice is silent and stays so until the next cut.
    bool isQuiet() const;
    // Silent at once, as if nothing had ever been cut.
    void reset();

private:
    void renderPart(float *samples, std::size_t frames);
    void tuneFilter();

    NoiseSource noise_;
    float speed_ = 0.0f; // pixels a second, smoothed
    // Since the last block with cut pixels, counted up to the hold, which a knife that never
    // cut has already passed.
    std::size_t framesSinceCut_;
    float envelope_ = 0.0f;             // loudness now, 0 to 1
    float brightness_ = 0.0f;           // 0 (slow) to 1 (fast)
    float roughness_ = 1.0f;            // the scraping's loudness now
    float roughnessTarget_ = 1.0f;      // where it is heading
    std::size_t framesToRoughness_ = 0; // until the next target
    // The band-pass filter: a state-variable filter in its trapezoidal form, stable at any
    // centre (Zavalishin, "The Art of VA Filter Design", 2012, chapter 4).
    float a1_ = 0.0f;
    float a2_ = 0.0f;
    float a3_ = 0.0f;
    float k_ = 0.0f;
    float ic1_ = 0.0f;
    float ic2_ = 0.0f;
};
