/*
 * Copies a finished animation into its file block by block; the total size is given before the
 * first write.
 */
#include "recording/RecordingFile.h"

#include "webp/AnimationBytes.h"

RecordingFile::RecordingFile(const std::string &fileName, std::uint64_t size)
    : file_(fileName, size)
{}

void saveRecording(const AnimationBytes &file, const std::string &fileName)
{
    RecordingFile out(fileName, file.size());
    for (const std::vector<std::uint8_t> &block : file.blocks()) {
        out.write(block);
    }
    out.commit();
}
