/*
 * Checks how knife cursors are read from XPM: first the hotspot parser alone on short texts, then
 * the loading of whole cursors. CapturedMessages collects what is logged meanwhile, so a load that
 * works must be silent and one that fails must say so once and give a cross instead.
 */
#include "windows/KnifeCursors.h"

#include "tests/support/CapturedMessages.h"
#include "tests/support/RowName.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

struct HotspotRow
{
    std::string name;
    const char *xpm;
    QPoint hotspot;
};

// The first quoted string outside a comment holds width, height, colour count, characters per
// pixel and then, if given, the hotspot's x and y. "32 32 2 1 4 31" thus gives (4, 31), while four
// numbers alone, unusable ones or no string give (0, 0).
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

TEST(KnifeCursor, ResourcesAreTheKnivesWithTheirHotspots)
{
    KnifeCursors knives;
    CapturedMessages messages;
    knives.load();
    EXPECT_TRUE(messages.all().isEmpty()) << messages.all().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(knives.cursor(Knife::Resting).shape(), Qt::BitmapCursor);
    EXPECT_EQ(knives.cursor(Knife::Resting).hotSpot(), QPoint(0, 31));
    EXPECT_EQ(knives.cursor(Knife::Pressed).shape(), Qt::BitmapCursor);
    EXPECT_EQ(knives.cursor(Knife::Pressed).hotSpot(), QPoint(4, 31));
}

TEST(KnifeCursor, UnreadableOneIsSaidAndStandsInAsACross)
{
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("broken.xpm")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The values line is whole, hotspot included, but the text breaks off before any colours or
    // pixels, so the picture itself cannot be read.
    broken.write("/* XPM */\nstatic char *x[] = {\n\"32 32 2 1 0 31\",\n");
    broken.close();

    for (const QString &resource : {broken.fileName(), QStringLiteral(":/cursors/missing.xpm")}) {
        // Made anew in each round, so that the count of one message holds for this resource alone.
        CapturedMessages messages;
        const QCursor cursor = KnifeCursors::loadXpm(resource);
        EXPECT_EQ(cursor.shape(), Qt::CrossCursor) << resource.toStdString();
        const QStringList said = messages.program();
        ASSERT_EQ(said.size(), 1) << messages.all().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(said.front().contains(resource)) << said.front().toStdString();
    }
}

} // namespace
