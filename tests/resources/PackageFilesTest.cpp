// Checks the files that describe the program to software centres and to Debian: the AppStream
// metainfo, the manual pages and the Debian changelog. Each names the program's id, version or
// files by hand, so these checks catch a rename or a new version that one of them missed.

#include "ReadText.h"
#include "tests/support/RowName.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kResources = VRELL_RESOURCES_DIR;
const fs::path kPackaging = VRELL_PACKAGING_DIR;
// The project's version without its fourth number, as the package and the metainfo carry it.
const std::string kVersion = VRELL_PACKAGE_VERSION;
// The AppStream id, which the desktop entry's file name and the program's desktop file name share.
const std::string kId = "jp.qvz.Vrell";

// The first match of `pattern` in `text`, group 1, or "" when there is none.
std::string firstMatch(const std::string &text, const std::string &pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

std::string metainfo()
{
    return readText(kResources / (kId + ".metainfo.xml"));
}

// --- Metainfo -----------------------------------------------------------------------------------

TEST(Metainfo, IdIsTheFileNameAndLaunchesTheDesktopEntryOfThatName)
{
    const std::string xml = metainfo();
    EXPECT_EQ(firstMatch(xml, "<id>([^<]*)</id>"), kId);
    EXPECT_EQ(firstMatch(xml, R"re(<launchable type="desktop-id">([^<]*)</launchable>)re"),
              kId + ".desktop");
    EXPECT_TRUE(fs::is_regular_file(kResources / (kId + ".desktop")));
}

TEST(Metainfo, NewestReleaseIsTheProjectsVersion)
{
    const std::string xml = metainfo();
    // Releases are listed newest first.
    EXPECT_EQ(firstMatch(xml, R"re(<release version="([^"]*)")re"), kVersion);
    EXPECT_EQ(firstMatch(xml, R"re(<release version="[^"]*" date="([^"]*)")re"), "2026-12-15");
}

struct MetainfoRow
{
    const char *name;
    const char *text; // an element as it must appear in the metainfo
};

class MetainfoElement : public testing::TestWithParam<MetainfoRow>
{};

TEST_P(MetainfoElement, IsPresent)
{
    EXPECT_NE(metainfo().find(GetParam().text), std::string::npos) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    SoftwareCentreFields, MetainfoElement,
    testing::Values(
        MetainfoRow{"DesktopApplication", R"(<component type="desktop-application">)"},
        MetainfoRow{"EnglishName", "<name>Vrell</name>"},
        MetainfoRow{"JapaneseName", R"(<name xml:lang="ja">ゾルヴァン</name>)"},
        MetainfoRow{"EnglishSummary", "<summary>Cut a picture with a knife and watch it bleed"},
        MetainfoRow{"JapaneseSummary", R"(<summary xml:lang="ja">)"},
        MetainfoRow{"JapaneseDescription", R"(<p xml:lang="ja">ゾルヴァンは)"},
        MetainfoRow{"MetadataLicence", "<metadata_license>CC0-1.0</metadata_license>"},
        MetainfoRow{"ProjectLicence", "<project_license>MIT</project_license>"},
        MetainfoRow{"Developer", "<developer id=\"jp.qvz\">\n    <name>Q.V.Z.</name>"},
        MetainfoRow{"Homepage", "<url type=\"homepage\">" VRELL_HOMEPAGE "</url>"},
        MetainfoRow{"ProvidesTheProgram", "<binary>vrell</binary>"},
        MetainfoRow{"GameCategory", "<category>Game</category>"},
        MetainfoRow{"ContentRating", R"(<content_rating type="oars-1.1">)"},
        MetainfoRow{"MildBloodshed",
                    R"(<content_attribute id="violence-bloodshed">mild</content_attribute>)"}),
    RowName());

// --- Manual pages -------------------------------------------------------------------------------

struct ManualPageRow
{
    const char *name;
    const char *file; // under resources/man
};

class ManualPage : public testing::TestWithParam<ManualPageRow>
{};

TEST_P(ManualPage, DescribesCuttingTheDesktopAndThePortalOnWayland)
{
    const std::string page = readText(kResources / "man" / GetParam().file);
    for (const char *text : {"Ctrl+D", "Esc", "org.freedesktop.portal.Screenshot"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

TEST_P(ManualPage, NamesTheSettingsFileTheSoundModuleAndTheirEnvironment)
{
    const std::string page = readText(kResources / "man" / GetParam().file);
    for (const char *text :
         {"\n.I $XDG_CONFIG_HOME/vrell/vrell.conf\n", "\n.I ~/.config/vrell/vrell.conf\n",
          "\n.I @VRELL_INSTALL_FULL_MODULEDIR@/vrell\\-pulse.so\n", "\n.B XDG_CONFIG_HOME\n",
          "\n.B PULSE_SERVER\n", "PulseAudio", "PipeWire"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

TEST_P(ManualPage, IsInSectionSixAndNamesTheHelpFileWhereTheProgramLooks)
{
    const std::string page = readText(kResources / "man" / GetParam().file);
    EXPECT_NE(page.find("\n.TH VRELL 6 "), std::string::npos);
    EXPECT_NE(page.find("\nvrell \\- "), std::string::npos) << "the NAME line whatis reads";
    // The build fills in the version and the folder the help viewer was compiled with.
    EXPECT_NE(page.find("@PROJECT_VERSION_MAJOR@.@PROJECT_VERSION_MINOR@.@PROJECT_VERSION_PATCH@"),
              std::string::npos);
    for (const char *file : {"\n.I ./Vrell.hlp\n", "\n.I Vrell.hlp\n",
                             "\n.I @VRELL_INSTALL_FULL_DATADIR@/Vrell.hlp\n"}) {
        EXPECT_NE(page.find(file), std::string::npos) << file;
    }
}

TEST_P(ManualPage, ListsTheCommandLine)
{
    const std::string page = readText(kResources / "man" / GetParam().file);
    for (const char *text : {"\n.B vrell\n.RI [", ".BR \\-h \", \" \\-\\-help\n",
                             "\n.B \\-\\-version\n", "\n.B \\-\\-\n", "file://", " 2"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ManualPage,
                         testing::Values(ManualPageRow{"English", "vrell.6.in"},
                                         ManualPageRow{"Japanese", "vrell.ja.6.in"}),
                         RowName());

// --- Debian changelog ---------------------------------------------------------------------------

TEST(Changelog, NewestEntryIsTheProjectsVersion)
{
    const std::string changelog = readText(kPackaging / "changelog");
    EXPECT_EQ(firstMatch(changelog, R"(^vrell \(([^)]*)\) )"), kVersion);
    // The trailer line: two spaces between the address and an RFC 5322 date.
    EXPECT_TRUE(std::regex_search(
        changelog,
        std::regex(
            R"(\n -- [^<\n]+ <[^>\n]+>  [A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} [0-9:]{8} [+-]\d{4}\n)")));
}

} // namespace
