#include "recording/RecordingFile.h"

#include "picture/ReplacingFile.h"

void saveRecording(std::span<const std::uint8_t> bytes, const std::string &fileName)
{
    ReplacingFile file(fileName, bytes.size());
    file.write(bytes);
    file.commit();
}
