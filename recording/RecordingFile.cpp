#include "recording/RecordingFile.h"

#include "picture/ReplacingFile.h"
#include "recording/AnimationBytes.h"

void saveRecording(const AnimationBytes &file, const std::string &fileName)
{
    ReplacingFile out(fileName, file.size());
    for (const std::vector<std::uint8_t> &block : file.blocks()) {
        out.write(block);
    }
    out.commit();
}
