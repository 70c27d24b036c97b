/*
 * Rebuilds an error's message from its parts: a format list first gets the translated separator,
 * then messageOf receives the parts along with the translating function.
 */
#include "files/TranslatedMessage.h"

#include "picture/PictureErrors.h"

#include <QCoreApplication>
#include <string>

namespace {

// The list of formats a message names ("%w") is joined in the program's own language.
std::string withSeparator(std::string list, const std::string &from, const std::string &to)
{
    if (from == to) {
        return list;
    }
    // The search resumes behind the inserted text, so replacing "," by ", " does not find the new
    // comma again and loop forever.
    for (std::size_t at = list.find(from); at != std::string::npos;
         at = list.find(from, at + to.size())) {
        list.replace(at, from.size(), to);
    }
    return list;
}

std::string translated(const char *text)
{
    return QCoreApplication::translate(kMessageContext, text).toStdString();
}

} // namespace

QString translatedMessage(const PictureError &error)
{
    // The loop below edits this copy; the error itself stays as it was.
    std::vector<MessagePart> parts = error.parts();
    const std::string separator = translated(kFormatSeparator);
    for (MessagePart &part : parts) {
        for (auto &[marker, value] : part.fills) {
            if (marker == "%w") {
                value = withSeparator(value, kFormatSeparator, separator);
            }
        }
    }
    return QString::fromStdString(messageOf(parts, &translated));
}
