#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What a message of the program's own is made of: a text marked for translation in the context
// kMessageContext, with each marker in it ("%s", "%d") replaced by its value, in order.
struct MessagePart
{
    using Fills = std::vector<std::pair<std::string, std::string>>; // marker, value

    explicit MessagePart(const char *text, Fills values = {})
        : pattern(text), fills(std::move(values))
    {}

    const char *pattern;
    Fills fills;
};

// The translation context of every message a PictureError carries.
inline constexpr const char *kMessageContext = "PictureErrors";

// A failed load or save. what() is the message the user sees, in UTF-8, in the program's own
// language; parts() says what it is made of, for its translation.
class PictureError : public std::runtime_error
{
public:
    // A message of the given parts, one after the other; systemError as below.
    explicit PictureError(std::vector<MessagePart> parts, int systemError = 0);

    // Why the system refused, as an errno value; 0 when no call of the system failed, or it did
    // not say.
    int systemError() const { return systemError_; }
    const std::vector<MessagePart> &parts() const { return parts_; }

private:
    std::vector<MessagePart> parts_;
    int systemError_ = 0;
};

// The text of parts, each pattern given by patternOf (the pattern itself, or its translation),
// filled in.
std::string messageOf(const std::vector<MessagePart> &parts,
                      const std::function<std::string(const char *pattern)> &patternOf);

// The separator of the list of formats a cannotSaveAsError() names, marked for translation.
extern const char *const kFormatSeparator;

// The failures a load or a save reports, each with the exact text the user sees. File names are
// inserted as they were given.
PictureError cannotOpenError(const std::string &fileName);
PictureError invalidBitmapError();
PictureError readError();
// A failed save; systemError is the errno value of the call that failed, when one did.
PictureError cannotCreateError(const std::string &fileName, int systemError = 0);
PictureError writeError(int systemError = 0);
// A picture file that a reader of its format recognised but could not decode.
PictureError cannotReadImageError(const std::string &fileName);
// A picture of another format than bitmaps that the limits refuse: a side longer than maxSide, or
// more pixels than the memory available holds.
PictureError pictureTooLongError(const std::string &fileName, std::int64_t maxSide);
PictureError pictureTooLargeError(const std::string &fileName);
// A picture file whose decoder worked far longer than a picture of its size needs, and was
// stopped.
PictureError tooLongToReadError(const std::string &fileName);
// A picture file of a format the program does not open (formatName: "MNG").
PictureError unsupportedFormatError(const std::string &fileName, const std::string &formatName);
// A save to a name whose suffix is a picture format (formatName: "GIF") that the program does not
// write; writableFormats lists those it does, kFormatSeparator between them ("BMP、PNG、...").
PictureError cannotSaveAsError(const std::string &fileName, const std::string &formatName,
                               const std::string &writableFormats);
// Running out of memory, in Japanese whatever the locale: the C library's words for ENOMEM.
PictureError outOfMemoryError();

// Runs work, and turns running out of memory on the way into outOfMemoryError(): the system
// refusing an allocation (std::bad_alloc), or a container asked for more than it can ever hold
// (std::length_error). Every load and save runs its work through this one rule.
template <typename Work>
decltype(auto) withMemoryMessage(Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc &) {
        throw outOfMemoryError();
    } catch (const std::length_error &) {
        throw outOfMemoryError();
    }
}
