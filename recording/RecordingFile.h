#pragma once

#include <string>

class AnimationBytes;

// Writes a finished recording as the file fileName, replacing the file only once the new one is
// complete. Throws PictureError with the message of a failed save, and the system's error number
// when a call of the system failed; the recording stays as it was, to be saved again.
void saveRecording(const AnimationBytes &file, const std::string &fileName);
