/*
 * Builds ICC profiles in memory with LittleCMS and hands them back as the bytes of a profile file.
 * The two RGB profiles differ only in their primaries and share one path: a curve, a white point,
 * then serialisation. The CMYK one is put together tag by tag around a colour table, which is
 * filled by sending each grid point through an sRGB to Lab transform. Each path ends in the helper
 * that serialises a profile and closes it, so no handle outlives the call.
 */
#include "tests/files/TestProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

// Takes over the profile: it is closed here, so the caller must not use or close the handle
// afterwards.
QByteArray saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With no buffer the call only reports the size needed; the second call then fills a buffer of
    // that size.
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    return bytes;
}

// sRGB's own curve (IEC 61966-2-1), as LittleCMS builds it from its parametric type 4.
cmsToneCurve *srgbCurve()
{
    const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

QByteArray rgbProfile(const cmsCIExyYTRIPLE &primaries)
{
    cmsToneCurve *curve = srgbCurve();
    cmsToneCurve *curves[3] = {curve, curve, curve};
    const QByteArray bytes = saved(cmsCreateRGBProfile(&kD65, &primaries, curves));
    // One curve serves all three channels, so it is freed once; the profile is already serialised
    // by now.
    cmsFreeToneCurve(curve);
    return bytes;
}

// The CLUT's sampler: inks in, the Lab of the light they stand for out.
int inksToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto toLab = static_cast<cmsHTRANSFORM>(cargo);
    // Black scales all three lights: inks 255, 255, 255, 128 of 255 give 1 - 128/255 = 0.498 each,
    // a grey of about 127.
    const double black = in[3] / 65535.0;
    const double light[3] = {in[0] / 65535.0 * (1 - black), in[1] / 65535.0 * (1 - black),
                             in[2] / 65535.0 * (1 - black)};
    cmsCIELab lab;
    cmsDoTransform(toLab, light, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // Zero would stop the sampling.
    return 1;
}

} // namespace

QByteArray TestProfiles::displayP3()
{
    return rgbProfile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}});
}

QByteArray TestProfiles::redGreenSwapped()
{
    // sRGB's green primary stands first, in red's place, and its red second; blue stays.
    return rgbProfile({{0.300, 0.600, 1.0}, {0.640, 0.330, 1.0}, {0.150, 0.060, 1.0}});
}

QByteArray TestProfiles::inksAsLights()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points for each of four inks make 9^4 = 6561 entries of three Lab values; colours
    // between them are interpolated.
    cmsStage *table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    EXPECT_TRUE(cmsStageSampleCLut16bit(table, inksToLab, toLab, 0));
    // A lutAtoBType holds curves on both sides of its table; here they pass values through.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The pipeline owns the stage from here on, so freeing the pipeline frees the table too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    EXPECT_TRUE(cmsWriteTag(profile, cmsSigAToB0Tag, pipeline));
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Inks as lights");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLUfree(description);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return saved(profile);
}
