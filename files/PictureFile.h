#pragma once

#include "bmp/Thumbnail.h"
#include "picture/PictureLimits.h"

#include <QString>
#include <QStringList>

class Picture;

// The picture files the program opens and saves, whatever their format.
//
// A file's content decides how it is read, never its name: bitmaps, empty files and whatever no
// other reader recognises go to the program's own bitmap reader, with its messages; PNG, JPEG,
// GIF, WebP, TIFF and the other formats of Qt's image readers go to those. A picture from them is
// made what the program shows: turned upright as its orientation tag says, converted to sRGB,
// laid on white where it is transparent, at 8 bits a channel.
//
// The name decides how a picture is saved, by its suffix in any case: .png as PNG, .jpg and .jpeg
// as JPEG, .webp as lossless WebP, .tif and .tiff as TIFF, .ppm and .pnm as PPM; a name with
// another picture format's suffix (.gif, .ico, ...) is refused, since the program writes no such
// file; every other name is saved as a bitmap.
class PictureFile
{
public:
    // Replaces picture with the file's picture. Throws PictureError and leaves the picture as it
    // was: the bitmap reader's errors, "cannot open" for a file that is not a readable regular
    // file, the limits' errors for a picture they refuse (checked before it is decoded where its
    // format tells its size first), and "cannot read image" for a file that its format's reader
    // could not decode.
    static void load(Picture &picture, const QString &fileName, const PictureLimits &limits);

    // The open dialog's preview of the file: its picture's size and, within side x side, its
    // thumbnail. A picture whose format can only be decoded whole and that is too large to be
    // decoded in a blink gets its size without a thumbnail. Throws PictureError for a file that
    // load() would refuse.
    static Thumbnail thumbnail(const QString &fileName, int side, const PictureLimits &limits);

    // Writes the picture in the format its name asks for, replacing the file only once the new
    // one is complete. Throws PictureError.
    static void save(const Picture &picture, const QString &fileName);

    // The name patterns of every format load() reads ("*.bmp", "*.png", ...), for the open dialog.
    static QStringList openPatterns();
    // Whether load() reads a file of this name: its name has a picture format's suffix, or its
    // content is a picture that Qt's readers recognise. For files dropped onto the window.
    static bool isPictureFile(const QString &fileName);
};
