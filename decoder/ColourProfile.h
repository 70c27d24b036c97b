#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// An ICC colour profile that a picture embeds, through LittleCMS: pixels in its colours become
// sRGB, the program's colours, with the perceptual intent (LittleCMS takes the colorimetric one
// where a profile has no perceptual tables). A profile that cannot be read, that is not a device's
// profile, or whose colour space is not the pixels' is ignored: such pixels stay as they are.
class ColourProfile
{
public:
    // Pixels as the decoders hand them over.
    enum class Layout
    {
        // 8-bit blue, green, red, alpha: the program's 0xAARRGGBB words on a little-endian machine.
        Bgra8,
        // 16-bit red, green, blue, alpha in native order, as Qt's 64-bit images hold them.
        Rgba16,
        // 8-bit grey.
        Grey8,
        // 8-bit cyan, magenta, yellow, black, 0 for no ink.
        Cmyk8,
        // The same with every value inverted, as Adobe's programs write CMYK into JPEG files.
        InvertedCmyk8,
    };

    explicit ColourProfile(std::span<const std::uint8_t> icc);
    ~ColourProfile();
    ColourProfile(const ColourProfile &) = delete;
    ColourProfile &operator=(const ColourProfile &) = delete;

    // Whether pixels of this layout can be converted; false for a profile that is ignored.
    bool converts(Layout from) const;

    // Converts count pixels of layout from in place: Bgra8 or Rgba16 only, alpha kept. Once
    // converts(from) has been asked, this may run on several threads at once.
    void toSrgbInPlace(Layout from, void *pixels, std::size_t count) const;
    // Converts count pixels of layout from into Bgra8 pixels, opaque.
    void toSrgb(Layout from, const void *pixels, std::uint32_t *out, std::size_t count) const;

private:
    // The transform for a layout, made when first needed; null when it cannot be made.
    void *transform(Layout from, bool inPlace) const;

    void *profile_ = nullptr;
    mutable void *transforms_[2][5] = {};
};
