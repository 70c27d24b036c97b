/*
 * Feeds fragments of XPM text to KnifeCursors::xpmHotspot and compares the point it returns: the
 * fifth and sixth numbers of the first quoted string outside a comment, or (0, 0) when no such
 * pair can be read.
 */
#include "forms/KnifeCursors.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct HotspotRow
{
    std::string name;
    const char *xpm;
    QPoint hotspot;
};

// The fragments stop at the values line, so the hotspot has to be found without any image rows
// behind it.
const HotspotRow kHotspots[] = {
    {"values_line_with_hotspot", "static const char *x[] = {\n\"32 32 3 1 0 31\",\n", {0, 31}},
    {"hotspot_after_a_comment_with_quotes",
     "/* XPM */\n/* \"9 9 9 9 9 9\" is not it */\nstatic char *x[] = {\n\"32 32 2 1 4 31\",\n",
     {4, 31}},
    {"extra_spaces", "{\n\"  32  32 2 1   7  9 \"", {7, 9}},
    {"no_hotspot", "{\n\"32 32 2 1\",\n", {0, 0}},
    {"not_numbers", "{\n\"32 32 2 1 a b\",\n", {0, 0}},
    {"no_string", "/* XPM */", {0, 0}},
    {"unclosed_comment", "/* XPM \"1 1 1 1 5 5\"", {0, 0}},
};

class XpmHotspot : public testing::TestWithParam<HotspotRow>
{};

TEST_P(XpmHotspot, IsReadFromTheValuesLine)
{
    EXPECT_EQ(KnifeCursors::xpmHotspot(QByteArray(GetParam().xpm)), GetParam().hotspot);
}

INSTANTIATE_TEST_SUITE_P(Lines, XpmHotspot, testing::ValuesIn(kHotspots), RowName());

} // namespace
