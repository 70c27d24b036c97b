#pragma once

#include "picture/PictureErrors.h"

#include <cstdint>
#include <string>

// Why the screen could not be captured, each as the whole message the user reads: that the screen
// could not be captured, then why.

// The program runs on a platform (platformName: Qt's name for it, "offscreen") that has no screen
// the program can read.
PictureError noScreenToReadError(const std::string &platformName);
// The X server gave no pixels for the screen.
PictureError screenNotGivenError();
// Nothing on the session bus answers for the desktop portal, or there is no session bus.
PictureError noPortalError();
// The user, or the desktop on the user's behalf, did not allow the screenshot.
PictureError captureRefusedError();
// The portal took the request but could not take the screenshot.
PictureError portalFailedError();
// The portal's screenshot is no file the program can read.
PictureError notAFileError(const std::string &uri);
// The screen is larger than the program's limits allow: a side longer than maxSide, or more
// pixels than the memory available holds.
PictureError screenTooLongError(std::int64_t maxSide);
PictureError screenTooLargeError();
// The screenshot file could not be read; reason is the failure of the read.
PictureError screenshotUnreadableError(const PictureError &reason);
// The portal took the request and gave no answer within the time a person needs to answer its
// question.
PictureError noPortalAnswerError();
// The portal's screenshot of width x height pixels is not the size of the screens' layout, which
// at the screens' device pixel ratio is layoutWidth x layoutHeight: what part is which screen
// cannot be told.
PictureError screenshotLayoutError(int width, int height, int layoutWidth, int layoutHeight);
