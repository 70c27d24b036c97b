#include "recording/RecordingFile.h"

#include "recording/AnimationBytes.h"
#include "storage/ReplacingFile.h"

void saveRecording(const AnimationBytes &file, const std::string &fileName)
{
    ReplacingFile out(fileName, file.size());
    for (const std::vector<std::uint8_t> &block : file.blocks()) {
        out.write(block);
    }
    out.commit();
}
