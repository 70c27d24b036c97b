#include "decoder/ColourProfile.h"

#include <lcms2.h>

namespace {

constexpr std::size_t kLayouts = 5;

cmsUInt32Number formatOf(ColourProfile::Layout layout)
{
    switch (layout) {
    case ColourProfile::Layout::Bgra8:
        return TYPE_BGRA_8;
    case ColourProfile::Layout::Rgba16:
        return TYPE_RGBA_16;
    case ColourProfile::Layout::Grey8:
        return TYPE_GRAY_8;
    case ColourProfile::Layout::Cmyk8:
        return TYPE_CMYK_8;
    case ColourProfile::Layout::InvertedCmyk8:
        return TYPE_CMYK_8_REV;
    }
    return 0;
}

cmsColorSpaceSignature spaceOf(ColourProfile::Layout layout)
{
    switch (layout) {
    case ColourProfile::Layout::Bgra8:
    case ColourProfile::Layout::Rgba16:
        return cmsSigRgbData;
    case ColourProfile::Layout::Grey8:
        return cmsSigGrayData;
    case ColourProfile::Layout::Cmyk8:
    case ColourProfile::Layout::InvertedCmyk8:
        return cmsSigCmykData;
    }
    return cmsSigRgbData;
}

// The sRGB profile every transform ends in, made once.
cmsHPROFILE srgb()
{
    static const cmsHPROFILE profile = cmsCreate_sRGBProfile();
    return profile;
}

} // namespace

ColourProfile::ColourProfile(std::span<const std::uint8_t> icc)
{
    // A broken profile is no error of the picture's: LittleCMS is told not to say anything of it.
    cmsSetLogErrorHandler(nullptr);
    if (icc.empty()) {
        return;
    }
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (!profile) {
        return;
    }
    // Only the profile of a device (a camera, scanner, screen or printer) or of a colour space
    // describes where a picture's colours lie; links and named colours do not.
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
    if (kind != cmsSigInputClass && kind != cmsSigDisplayClass && kind != cmsSigOutputClass &&
        kind != cmsSigColorSpaceClass) {
        cmsCloseProfile(profile);
        return;
    }
    profile_ = profile;
}

ColourProfile::~ColourProfile()
{
    for (auto &layouts : transforms_) {
        for (void *made : layouts) {
            if (made) {
                cmsDeleteTransform(made);
            }
        }
    }
    if (profile_) {
        cmsCloseProfile(profile_);
    }
}

bool ColourProfile::converts(Layout from) const
{
    return profile_ && cmsGetColorSpace(profile_) == spaceOf(from) &&
           transform(from, from == Layout::Bgra8 || from == Layout::Rgba16) != nullptr;
}

void *ColourProfile::transform(Layout from, bool inPlace) const
{
    void *&made = transforms_[inPlace ? 1 : 0][static_cast<std::size_t>(from) % kLayouts];
    if (!made && profile_ && cmsGetColorSpace(profile_) == spaceOf(from)) {
        const cmsUInt32Number out = inPlace ? formatOf(from) : TYPE_BGRA_8;
        // Without LittleCMS's cache of the last pixel, which every call writes, a transform may
        // run on two threads at once.
        made = cmsCreateTransform(profile_, formatOf(from), srgb(), out, INTENT_PERCEPTUAL,
                                  cmsFLAGS_NOCACHE | (inPlace ? cmsFLAGS_COPY_ALPHA : 0));
    }
    return made;
}

void ColourProfile::toSrgbInPlace(Layout from, void *pixels, std::size_t count) const
{
    if (void *made = transform(from, true)) {
        cmsDoTransform(made, pixels, pixels, static_cast<cmsUInt32Number>(count));
    }
}

void ColourProfile::toSrgb(Layout from, const void *pixels, std::uint32_t *out,
                           std::size_t count) const
{
    void *made = transform(from, false);
    if (!made) {
        return;
    }
    cmsDoTransform(made, pixels, out, static_cast<cmsUInt32Number>(count));
    // The transform leaves the alpha byte alone; the pixels it makes are opaque.
    for (std::size_t i = 0; i < count; ++i) {
        out[i] |= 0xff000000u;
    }
}
