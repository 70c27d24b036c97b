#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

// The formats the program opens, told by a file's first bytes, never by its name.
//
// Bitmaps are the program's own to read. The formats people have pictures in go to the
// sandboxed helper: PNG, JPEG, GIF, WebP, TIFF, Windows icons, TGA and the netpbm formats.
// Formats that exist mainly as ways into their decoders for a toy like this one (MNG and JNG,
// Apple icons, JPEG 2000, cursors, X bitmaps and pixmaps, SVG) are turned away with a message of
// their own. Content that none of the signatures fits goes to the bitmap reader, whose message
// for it is the bitmap's.
struct PictureFormat
{
    enum class Kind
    {
        // The program's own bitmap reader.
        Bitmap,
        // A format the helper decodes; name() tells which.
        Foreign,
        // A format the program does not open.
        TurnedAway,
    };

    Kind kind = Kind::Bitmap;
    // The helper's name of a foreign format ("jpeg", "png", ...); the format's common name for one
    // turned away ("MNG"); "bmp" for a bitmap's signature, and empty for content that no signature
    // fits.
    QByteArray name;

    // The bytes the sniffing looks at, at most: enough for every signature and a TGA header.
    static constexpr std::size_t kSniffedBytes = 64;

    // The format of a file that begins with these bytes and is fileSize bytes long.
    static PictureFormat of(std::span<const std::uint8_t> head, std::uint64_t fileSize);
    // The format of the file open on fd (read from its start with pread).
    static PictureFormat ofFile(int fd);

    // The name patterns of the formats the program opens ("*.bmp", "*.png", ...), for the open
    // dialog and for files dropped onto the window.
    static QStringList openPatterns();
};
