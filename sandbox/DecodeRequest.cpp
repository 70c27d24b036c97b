#include "sandbox/DecodeRequest.h"

#include <charconv>
#include <string_view>

namespace {

const char *const kPicture = "picture";
const char *const kPreview = "preview";

template <typename Number>
bool parseNumber(std::string_view text, Number &number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number >= 0;
}

} // namespace

std::vector<std::string> DecodeRequest::arguments() const
{
    return {format, purpose == Purpose::Preview ? kPreview : kPicture, std::to_string(side),
            std::to_string(maxSide), std::to_string(memoryBytes)};
}

std::optional<DecodeRequest> DecodeRequest::parse(int argc, const char *const *argv)
{
    constexpr int kArguments = 6;
    if (argc != kArguments) {
        return std::nullopt;
    }
    DecodeRequest request;
    request.format = argv[1];
    const std::string_view purpose = argv[2];
    if (purpose == kPicture) {
        request.purpose = Purpose::Picture;
    } else if (purpose == kPreview) {
        request.purpose = Purpose::Preview;
    } else {
        return std::nullopt;
    }
    if (!parseNumber(argv[3], request.side) || !parseNumber(argv[4], request.maxSide) ||
        !parseNumber(argv[5], request.memoryBytes) || request.format.empty()) {
        return std::nullopt;
    }
    return request;
}
