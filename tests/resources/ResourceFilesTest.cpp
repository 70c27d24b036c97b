// Checks the program's resource files as files: the knife cursors (XPM), the multi-image icon
// (ICO), the theme icons (PNG), the Qt resource list, the help file and the desktop entry.

#include "ReadText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Root of the resource paths below. The help file is the exception: its tests read it through
// VRELL_HELP_FILE.
const fs::path kDir = VRELL_RESOURCES_DIR;

// Goes through readText, so a file that cannot be opened is reported there and arrives here as an
// empty vector. readIco and pngSize both test the length before they look at a byte. Converting to
// unsigned bytes keeps values above 127 positive, as in the 0x89 that starts a PNG.
std::vector<std::uint8_t> readBytes(const fs::path &path)
{
    const std::string text = readText(path);
    return {text.begin(), text.end()};
}

// --- Cursors ------------------------------------------------------------------------------------

enum class Px
{
    // The transparent colour. It also stands in for a pixel whose character the palette lacks and
    // for the missing end of a short row.
    None,
    Black,
    White
};

// A picture as readXpm leaves it. When the layout is wrong it comes back with `rows` empty while
// width and height may already be set, so a test has to assert the number of rows before it calls
// at().
struct Xpm
{
    int width = 0;
    int height = 0;
    // Stays at -1 when the values line ends after its fourth number, and -1 is no hotspot that a
    // test accepts.
    int hotX = -1;
    int hotY = -1;
    std::vector<std::vector<Px>> rows; // rows[y][x]
};

// Reads the XPM subset the cursor files use: one character per pixel, colours None, #000000 and
// #FFFFFF, the hotspot as the fifth and sixth value of the values line.
Xpm readXpm(const fs::path &path)
{
    const std::string text = readText(path);
    Xpm xpm;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the marker.
    EXPECT_EQ(text.rfind("/* XPM */", 0), 0U) << path;
    std::vector<std::string> strings;
    // Collects what stands between each pair of quotes and skips the C code around it. In `"ab",
    // "c"` the first pair is at 0 and 3, which gives the two characters from 1, and the search for
    // the next opening quote resumes at 4. Backslash escapes are not interpreted.
    for (std::size_t pos = text.find('"'); pos != std::string::npos;) {
        const std::size_t end = text.find('"', pos + 1);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated string in " << path;
            return xpm;
        }
        strings.push_back(text.substr(pos + 1, end - pos - 1));
        pos = text.find('"', end + 1);
    }
    if (strings.empty()) {
        ADD_FAILURE() << "no strings in " << path;
        return xpm;
    }
    int colours = 0;
    int cpp = 0;
    std::istringstream values(strings[0]);
    values >> xpm.width >> xpm.height >> colours >> cpp >> xpm.hotX >> xpm.hotY;
    EXPECT_TRUE(values) << "values line of " << path << ": " << strings[0];
    EXPECT_EQ(cpp, 1);
    // One values line, one line for each colour and one for each row must account for all the
    // strings: 3 colours and 32 rows need 36. The palette and row loops index `strings` from these
    // numbers, so nothing may pass here that does not add up.
    if (!values || cpp != 1 || colours < 1 || xpm.height < 1 ||
        strings.size() !=
            1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(xpm.height)) {
        ADD_FAILURE() << "unexpected layout of " << path;
        return xpm;
    }
    std::map<char, Px> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string &line = strings[static_cast<std::size_t>(i)];
        // The first character is the pixel's own and may be a blank, which a stream would skip, so
        // it is taken by index and only the rest is split into words. The line `. c #000000` gives
        // the key "c" and the value "#000000" for the pixel '.'.
        std::istringstream in(line.substr(1));
        std::string key;
        std::string value;
        in >> key >> value;
        EXPECT_EQ(key, "c") << line;
        if (value == "None") {
            palette[line[0]] = Px::None;
        } else if (value == "#000000") {
            palette[line[0]] = Px::Black;
        } else if (value == "#FFFFFF") {
            palette[line[0]] = Px::White;
        } else {
            // The character gets no palette entry, so each pixel that uses it is reported again
            // below as undefined.
            ADD_FAILURE() << "colour other than None, black or white: " << line;
        }
    }
    for (int y = 0; y < xpm.height; ++y) {
        const std::string &line = strings[static_cast<std::size_t>(1 + colours + y)];
        EXPECT_EQ(line.size(), static_cast<std::size_t>(xpm.width)) << "row " << y;
        std::vector<Px> row;
        for (const char c : line) {
            const auto it = palette.find(c);
            EXPECT_NE(it, palette.end()) << "undefined pixel '" << c << "' in row " << y;
            row.push_back(it == palette.end() ? Px::None : it->second);
        }
        // A row of the wrong length has already failed above. Padding or cutting it to the width
        // lets at() index each x below the width, so the remaining checks can still run.
        row.resize(static_cast<std::size_t>(xpm.width), Px::None);
        xpm.rows.push_back(row);
    }
    return xpm;
}

// Takes x before y although the rows are stored by y first. It does no range check: the caller
// keeps both coordinates inside the picture.
Px at(const Xpm &xpm, int x, int y)
{
    return xpm.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// Every white pixel lies inside the outline: none touches a transparent pixel or the edge.
void expectWhiteEnclosed(const Xpm &xpm)
{
    for (int y = 0; y < xpm.height; ++y) {
        for (int x = 0; x < xpm.width; ++x) {
            if (at(xpm, x, y) != Px::White) {
                continue;
            }
            // Only the four direct neighbours count, so a white pixel may touch a transparent one
            // diagonally.
            const std::array<std::array<int, 2>, 4> near{
                {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
            for (const auto &[nx, ny] : near) {
                const bool inside = nx >= 0 && ny >= 0 && nx < xpm.width && ny < xpm.height;
                // `inside` has to come first: it stops at() from being called with -1 or with the
                // width or height. A white pixel at x 0 therefore fails through its left neighbour
                // without a read outside the rows.
                EXPECT_TRUE(inside && at(xpm, nx, ny) != Px::None)
                    << "white pixel (" << x << ", " << y << ") is not enclosed";
            }
        }
    }
}

TEST(KnifeCursors, RestingKnifeHasItsSizeHotspotAndTip)
{
    const Xpm k = readXpm(kDir / "cursors/knife1.xpm");
    // These assertions end the test before at() is reached when readXpm has given up and returned
    // no rows.
    ASSERT_EQ(k.width, 32);
    ASSERT_EQ(k.height, 32);
    ASSERT_EQ(k.rows.size(), 32U);
    // The hotspot is the leftmost pixel of the tip, so the point of the knife is what the pointer
    // aims with.
    EXPECT_EQ(k.hotX, 0);
    EXPECT_EQ(k.hotY, 31);
    // The tip: exactly (0,31) and (1,31) in the last row.
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(at(k, x, 31), x <= 1 ? Px::Black : Px::None) << "x " << x;
    }
    // The handle's rounded end starts at (28,1) and touches the right edge in rows 4 to 6 only.
    EXPECT_EQ(at(k, 28, 1), Px::Black);
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(at(k, x, 0), Px::None);
    }
    for (int y = 0; y < 32; ++y) {
        // Compares two conditions, so it fails both when one of rows 4 to 6 misses the right edge
        // and when another row reaches it.
        EXPECT_EQ(at(k, 31, y) != Px::None, y >= 4 && y <= 6) << "row " << y;
    }
    // Handle rows 4 to 13: nine pixels in one run, all black.
    for (int y = 4; y <= 13; ++y) {
        int count = 0;
        int first = -1;
        int last = -1;
        for (int x = 0; x < 32; ++x) {
            if (at(k, x, y) != Px::None) {
                EXPECT_EQ(at(k, x, y), Px::Black) << "(" << x << ", " << y << ")";
                ++count;
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // Count and span together prove a single run. Nine pixels from x 10 to 18 span 8; with a
        // gap among them, nine pixels would span at least 9.
        EXPECT_EQ(count, 9) << "row " << y;
        EXPECT_EQ(last - first, 8) << "row " << y;
    }
    // The white blade starts at (18,14).
    EXPECT_EQ(at(k, 18, 14), Px::White);
    EXPECT_EQ(at(k, 17, 14), Px::Black);
    expectWhiteEnclosed(k);
}

TEST(KnifeCursors, PressedKnifeIsTheSameTwoRowsLowerClosedByAStraightLine)
{
    const Xpm k1 = readXpm(kDir / "cursors/knife1.xpm");
    const Xpm k2 = readXpm(kDir / "cursors/knife2.xpm");
    ASSERT_EQ(k1.rows.size(), 32U);
    ASSERT_EQ(k2.rows.size(), 32U);
    ASSERT_EQ(k2.width, 32);
    ASSERT_EQ(k2.height, 32);
    // The middle of the closing line, which runs from x 2 to 6 in the last row.
    EXPECT_EQ(k2.hotX, 4);
    EXPECT_EQ(k2.hotY, 31);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(k2.rows[static_cast<std::size_t>(y)], std::vector<Px>(32, Px::None))
            << "row " << y;
    }
    // Row y here is row y - 2 of the resting knife, so row 30 is compared with its row 28. Rows 29
    // to 31 of the resting knife, its tip included, have no counterpart: the straight line in row
    // 31 takes their place. A change to the drawing of one cursor has to be made in the other too.
    for (int y = 2; y < 31; ++y) {
        EXPECT_EQ(k2.rows[static_cast<std::size_t>(y)], k1.rows[static_cast<std::size_t>(y - 2)])
            << "row " << y;
    }
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(at(k2, x, 31), x >= 2 && x <= 6 ? Px::Black : Px::None) << "x " << x;
    }
    expectWhiteEnclosed(k2);
}

// --- Icon ---------------------------------------------------------------------------------------

std::uint32_t le16(const std::vector<std::uint8_t> &b, std::size_t at)
{
    // Low byte first: 0x28 0x00 reads as 40. at() throws when the file ends too early, which
    // GoogleTest by default reports as a failure of the test, instead of reading past the end.
    return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8));
}

std::uint32_t le32(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

using Rgb = std::tuple<int, int, int>;

// One number serves as width and height, since readIco expects square images. An image is added to
// the result only after all its rows are filled, so strokes() can index `size` rows of `size`
// pixels.
struct IcoImage
{
    int size = 0;
    int bits = 0;
    std::vector<std::vector<Rgb>> rows; // rows[y][x], top row first
};

// Reads every image of an ICO file whose images are uncompressed, palettised bitmaps.
std::vector<IcoImage> readIco(const fs::path &path)
{
    const std::vector<std::uint8_t> b = readBytes(path);
    std::vector<IcoImage> images;
    // The fixed header takes 6 bytes: a zero, the type and the number of images, each of 16 bits.
    if (b.size() < 6) {
        ADD_FAILURE() << "too short";
        return images;
    }
    EXPECT_EQ(le16(b, 0), 0U);
    EXPECT_EQ(le16(b, 2), 1U) << "type 1 is an icon";
    const std::uint32_t count = le16(b, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Directory entries of 16 bytes follow the header, so entry 0 starts at 6 and entry 2 at
        // 38.
        const std::size_t e = 6 + 16 * static_cast<std::size_t>(i);
        IcoImage img;
        // The width is a single byte, which cannot hold 256, so the format writes that size as 0.
        img.size = b.at(e) == 0 ? 256 : b.at(e);
        EXPECT_EQ(b.at(e + 1), b.at(e)) << "square image";
        img.bits = static_cast<int>(le16(b, e + 6));
        const int colourCount = b.at(e + 2);
        // This too is a single byte: 1 bit gives 2 and 4 bits give 16, but the 256 colours of 8
        // bits do not fit and are written as 0.
        EXPECT_EQ(colourCount, img.bits < 8 ? 1 << img.bits : 0) << "image " << i;
        EXPECT_EQ(le16(b, e + 4), 1U) << "planes";
        const std::size_t bytes = le32(b, e + 8);
        const std::size_t offset = le32(b, e + 12);
        // The header fields read next need 40 bytes inside the file. Images read before this one
        // are still returned, so the caller's own check on their number fails as well.
        if (offset + bytes > b.size() || bytes < 40) {
            ADD_FAILURE() << "image " << i << " lies outside the file";
            return images;
        }
        // BITMAPINFOHEADER: height counts the colour bitmap and the mask.
        const int n = img.size;
        EXPECT_EQ(le32(b, offset), 40U);
        EXPECT_EQ(le32(b, offset + 4), static_cast<std::uint32_t>(n));
        EXPECT_EQ(le32(b, offset + 8), static_cast<std::uint32_t>(2 * n));
        EXPECT_EQ(le16(b, offset + 12), 1U);
        EXPECT_EQ(le16(b, offset + 14), static_cast<std::uint32_t>(img.bits));
        EXPECT_EQ(le32(b, offset + 16), 0U) << "uncompressed";
        const std::size_t colours = std::size_t{1} << img.bits;
        const std::size_t size = static_cast<std::size_t>(n);
        // Rows are padded to whole 32-bit words. At 4 bits, 16 pixels are 64 bits and take 8
        // bytes; at 8 bits, 48 pixels take 48. The mask has one bit for each pixel, so its 48
        // pixels need two words, 8 bytes.
        const std::size_t stride = (size * static_cast<std::size_t>(img.bits) + 31) / 32 * 4;
        const std::size_t maskStride = (size + 31) / 32 * 4;
        // For 32x32 at 4 bits: 40 for the header, 64 for the palette, 512 for the pixels and 128
        // for the mask make 744 bytes.
        EXPECT_EQ(bytes, 40 + 4 * colours + stride * size + maskStride * size) << "image " << i;
        // The expectation above only records a failure and goes on. This return is what keeps the
        // unchecked indexing below within the image's bytes.
        if (40 + 4 * colours + stride * size + maskStride * size > bytes) {
            return images;
        }
        const std::size_t pal = offset + 40;
        const std::size_t pixels = pal + 4 * colours;
        const std::size_t mask = pixels + stride * size;
        // A set mask bit means transparent. Whole bytes are compared, so the padding bits at the
        // end of each mask row must be zero too.
        for (std::size_t k = 0; k < maskStride * size; ++k) {
            EXPECT_EQ(b[mask + k], 0) << "image " << i << ": every pixel opaque";
        }
        for (std::size_t y = 0; y < size; ++y) {
            const std::size_t row = pixels + (size - 1 - y) * stride; // bottom-up
            std::vector<Rgb> line;
            for (std::size_t x = 0; x < size; ++x) {
                const std::size_t bit = x * static_cast<std::size_t>(img.bits);
                const unsigned byte = b[row + bit / 8];
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, pixel 0 is
                // shifted by 4 and pixel 1 by 0; at 1 bit, pixel 10 is in byte 1 and shifted by 5.
                const unsigned shift = 8 - static_cast<unsigned>(img.bits) - bit % 8;
                const std::size_t index = (byte >> shift) & ((1U << img.bits) - 1);
                const std::size_t p = pal + 4 * index;
                // A palette entry is stored as blue, green, red and a spare byte, so the three are
                // read backwards to make red, green, blue.
                line.emplace_back(b[p + 2], b[p + 1], b[p]);
            }
            img.rows.push_back(line);
        }
        images.push_back(img);
    }
    return images;
}

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kOlive{32, 32, 0};

bool onEdge(std::size_t x, std::size_t y, std::size_t n)
{
    return x == 0 || y == 0 || x == n - 1 || y == n - 1;
}

// The stroke pixels of an image: the pixels of `stroke` colour inside the frame (or anywhere when
// there is no frame). Checks that every other pixel is white or the frame.
std::vector<std::vector<bool>> strokes(const IcoImage &img, const Rgb &stroke, const Rgb *frame)
{
    const std::size_t n = static_cast<std::size_t>(img.size);
    std::vector<std::vector<bool>> mask(n, std::vector<bool>(n, false));
    for (std::size_t y = 0; y < n; ++y) {
        for (std::size_t x = 0; x < n; ++x) {
            const Rgb &c = img.rows[y][x];
            // Frame pixels are checked and then left false in the mask. Without that, the frame of
            // the two-colour image, black like its strokes, would count as part of the glyph.
            if (frame != nullptr && onEdge(x, y, n)) {
                EXPECT_EQ(c, *frame)
                    << img.size << "x" << img.size << " frame at " << x << "," << y;
                continue;
            }
            EXPECT_TRUE(c == kWhite || c == stroke)
                << img.size << "x" << img.size << "/" << img.bits << " at " << x << "," << y;
            mask[y][x] = c == stroke;
        }
    }
    return mask;
}

std::size_t count(const std::vector<std::vector<bool>> &mask)
{
    std::size_t total = 0;
    for (const auto &row : mask) {
        for (const bool on : row) {
            total += on ? 1 : 0;
        }
    }
    return total;
}

TEST(Icon, HoldsFiveImagesOfTheRightSizesAndDepths)
{
    const std::vector<IcoImage> images = readIco(kDir / "icons/vrell.ico");
    std::multiset<std::pair<int, int>> got;
    for (const IcoImage &img : images) {
        got.emplace(img.size, img.bits);
    }
    // A multiset ignores the order of the images in the file but not their number, so a second
    // copy of one of them fails.
    const std::multiset<std::pair<int, int>> want{{32, 1}, {32, 4}, {32, 8}, {48, 8}, {16, 4}};
    EXPECT_EQ(got, want);
}

TEST(Icon, ShowsTheGlyphOnWhiteWithTheFramesAndColoursOfEachImage)
{
    const std::vector<IcoImage> images = readIco(kDir / "icons/vrell.ico");
    ASSERT_EQ(images.size(), 5U);
    std::vector<std::vector<bool>> glyph32;
    for (const IcoImage &img : images) {
        SCOPED_TRACE(std::to_string(img.size) + "x" + std::to_string(img.size) + " at " +
                     std::to_string(img.bits) + " bits");
        std::vector<std::vector<bool>> mask;
        // Size is tested before depth because the 16x16 image also has 4 bits and would otherwise
        // be expected to have a black frame.
        if (img.size == 16) {
            mask = strokes(img, kRed, nullptr);
            EXPECT_EQ(img.rows[0][0], kWhite) << "no frame";
        } else if (img.bits == 8) {
            mask = strokes(img, kRed, &kOlive);
        } else if (img.bits == 4) {
            mask = strokes(img, kRed, &kBlack);
        } else {
            mask = strokes(img, kBlack, &kBlack);
        }
        const std::size_t n = static_cast<std::size_t>(img.size);
        // The limits grow with the image: more than 64 and fewer than 256 stroke pixels at 32x32,
        // more than 32 and fewer than 64 at 16x16.
        EXPECT_GT(count(mask), n * 2) << "the glyph is drawn";
        EXPECT_LT(count(mask), n * n / 4) << "on a mostly white square";
        if (img.size == 32) {
            // The three 32x32 images show the same drawing.
            if (glyph32.empty()) {
                // The first 32x32 image in the file becomes the reference for the other two. Masks
                // hold only stroke or not, so images with different colours can be equal.
                glyph32 = mask;
            }
            EXPECT_EQ(mask, glyph32);
        }
        // Stroke width: the thickest horizontal run within a vertical stroke, measured on the
        // middle row (which crosses the four legs of the dish).
        const std::size_t y = n * 2 / 3;
        std::size_t widest = 0;
        // The run grows on stroke pixels and drops to 0 at a gap. The row is 21 at size 32, 10 at
        // size 16 and 32 at size 48. A widest run of 1 also shows that the row meets the glyph at
        // all.
        for (std::size_t x = 0, run = 0; x < n; ++x) {
            run = mask[y][x] ? run + 1 : 0;
            widest = std::max(widest, run);
        }
        if (img.size == 48) {
            EXPECT_GE(widest, 2U);
            EXPECT_LE(widest, 3U);
        } else {
            EXPECT_EQ(widest, 1U);
        }
    }
}

// --- Theme icons --------------------------------------------------------------------------------

std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path &path)
{
    const std::vector<std::uint8_t> b = readBytes(path);
    const std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
    // then two numbers of 4. The length is tested first because the other two conditions read the
    // bytes.
    if (b.size() < 24 || !std::equal(signature.begin(), signature.end(), b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR") {
        ADD_FAILURE() << path << " is not a PNG file";
        // No icon is expected to be 0 by 0, so the caller's comparison fails as well.
        return {0, 0};
    }
    // PNG stores the high byte first, unlike the ICO file. Each byte is widened before the shift,
    // since it would otherwise become a signed int, which a high byte of 128 or more shifted by 24
    // does not fit.
    const auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at]) << 24 |
               static_cast<std::uint32_t>(b[at + 1]) << 16 |
               static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
    };
    return {be32(16), be32(20)};
}

TEST(ThemeIcons, EverySizeIsAPngOfThatSize)
{
    for (const std::uint32_t size : {16U, 32U, 48U, 64U, 128U, 256U}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(pngSize(kDir / "icons/hicolor" / dir / "apps/vrell.png"),
                  std::make_pair(size, size))
            << dir;
    }
    EXPECT_EQ(pngSize(kDir / "icons/vrell-256.png"), std::make_pair(256U, 256U));
    // The two 256-pixel files must be identical byte for byte, so a new drawing has to be saved to
    // both.
    EXPECT_EQ(readBytes(kDir / "icons/vrell-256.png"),
              readBytes(kDir / "icons/hicolor/256x256/apps/vrell.png"));
}

// --- Resource list, help file, desktop entry ----------------------------------------------------

TEST(ResourceList, ListsTheCursorsAndIconsAtTheRoot)
{
    const std::string qrc = readText(kDir / "vrell.qrc");
    EXPECT_NE(qrc.find("<qresource prefix=\"/\">"), std::string::npos);
    const std::regex file("<file>([^<]+)</file>");
    std::set<std::string> listed;
    for (auto it = std::sregex_iterator(qrc.begin(), qrc.end(), file); it != std::sregex_iterator();
         ++it) {
        listed.insert((*it)[1]);
        // Paths in the list are relative to the folder that holds the list, so each must name a
        // file there.
        EXPECT_TRUE(fs::is_regular_file(kDir / (*it)[1].str())) << (*it)[1];
    }
    const std::set<std::string> want{"cursors/knife1.xpm", "cursors/knife2.xpm", "icons/vrell.ico",
                                     "icons/vrell-256.png"};
    // Comparing whole sets catches an extra entry as well as a missing one: a resource added to
    // the list has to be added here too.
    EXPECT_EQ(listed, want);
}

TEST(HelpFile, EveryContentsLinkReachesASection)
{
    const std::string help = readText(VRELL_HELP_FILE);
    EXPECT_EQ(help.rfind("# ゾルヴァン ヘルプ\n", 0), 0U) << "the title comes first";
    // Link and anchor names are made of the letters a to z only, and both patterns rely on that.
    const std::regex link(R"re(\]\(#([a-z]+)\))re");
    const std::regex anchor(R"re(<a name="([a-z]+)">)re");
    std::set<std::string> links;
    std::set<std::string> anchors;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), link);
         it != std::sregex_iterator(); ++it) {
        links.insert((*it)[1]);
    }
    for (auto it = std::sregex_iterator(help.begin(), help.end(), anchor);
         it != std::sregex_iterator(); ++it) {
        anchors.insert((*it)[1]);
    }
    // Works both ways: a link needs its section, and a section needs a link to it.
    EXPECT_EQ(links, anchors);
    // Two empty sets would be equal, so this makes sure that the patterns found something.
    EXPECT_GE(anchors.size(), 7U);
    // The contents come before the first section.
    EXPECT_LT(help.find("](#about)"), help.find("<a name=\"about\">"));
}

TEST(HelpFile, NamesTheMenusShortcutsAndVersion)
{
    // The version text is joined from a literal and VRELL_SHORT_VERSION at compile time, so a new
    // short version fails here until the help file carries it.
    const std::string help = readText(VRELL_HELP_FILE);
    for (const char *text : {"ファイル(F)",
                             "新規作成(N)",
                             "開く(O)",
                             "デスクトップを切る(D)",
                             "保存(S)",
                             "録画を開始(R)",
                             "終了(X)",
                             "編集(E)",
                             "コピー(C)",
                             "貼り付け(P)",
                             "設定(C)",
                             "血の色(C)",
                             "血の量(V)",
                             "効果音(S)",
                             ".config/vrell/vrell.conf",
                             "ヘルプ(H)",
                             "目次(C)",
                             "バージョン情報(A)",
                             "戻す(B)",
                             "閉じる(C)",
                             "Ctrl+N",
                             "Ctrl+O",
                             "Ctrl+S",
                             "Ctrl+D",
                             "Esc",
                             "デスクトップポータル",
                             "Ctrl+R",
                             "Ctrl+C",
                             "Ctrl+V",
                             "Alt+F4",
                             "F1",
                             "0～200",
                             "3 秒で 10 ピクセル",
                             "ゾルヴァン Ver" VRELL_SHORT_VERSION,
                             "技術屋「Q.V.Z.」",
                             "作者「ｒｕｍｅｋ」"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
    // The help writes a menu as "ファイル(F)", without the & that marks the shortcut letter in a Qt
    // menu text.
    EXPECT_EQ(help.find("(&"), std::string::npos) << "accelerator marks are not shown";
}

TEST(DesktopEntry, NamesTheProgramAndItsIcon)
{
    const std::string entry = readText(kDir / "jp.qvz.Vrell.desktop");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0U);
    // English where the desktop is not Japanese, the design's words on a Japanese one.
    for (const char *line :
         {"\nType=Application\n", "\nName=Vrell\n", "\nName[ja]=ゾルヴァン\n",
          "\nComment=Just kidding\n", "\nComment[ja]=冗談です\n",
          "\nGenericName=Picture Cutting Toy\n", "\nGenericName[ja]=絵を切るおもちゃ\n",
          "\nKeywords=knife;cut;blood;\n", "\nKeywords[ja]=ナイフ;切る;血;knife;cut;blood;\n",
          "\nExec=vrell %f\n", "\nIcon=vrell\n", "\nTerminal=false\n",
          // A game menu lists it; X11 desktops tie the windows, whose class is
          // the application name, to the entry.
          "\nCategories=Game;Amusement;\n", "\nStartupWMClass=Vrell\n"}) {
        // The line breaks at both ends make each text match a whole line, so "Name=Vrell" cannot
        // be satisfied by a longer key or value. The order of the lines is free, but the last one
        // in the file needs its line break.
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    }
}

} // namespace
