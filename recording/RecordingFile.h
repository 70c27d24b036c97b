#pragma once

#include "storage/ReplacingFile.h"

#include <cstdint>
#include <span>
#include <string>

class AnimationBytes;

// The file a finished recording is saved as, whatever its format: the format's writer hands over
// its bytes in order, and the file takes the place of any file of that name only once it is
// complete. A save that fails, or is given up, leaves the old file as it was; the recording stays
// as it was, to be saved again.
//
// Every error is a PictureError with the message of a failed save, and the system's error number
// when a call of the system failed.
class RecordingFile
{
public:
    // size is how many bytes write() will be given in all.
    RecordingFile(const std::string &fileName, std::uint64_t size);

    void write(std::span<const std::uint8_t> bytes) { file_.write(bytes); }
    // Makes the bytes written the file's.
    void commit() { file_.commit(); }

private:
    ReplacingFile file_;
};

// Saves a recording as an animated WebP file, fileName.
void saveRecording(const AnimationBytes &file, const std::string &fileName);
