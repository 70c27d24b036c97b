// A stand-in for the decoding helper that takes the request as the real one does and then keeps
// its side of the conversation, or breaks it, as the request's format says:
//   exact    offers 3 x 2 pixels and delivers them
//   extra    delivers two pixels more than it offered, in one write, then says it is done
//   short    delivers one pixel less than it offered, then says it is done
//   mute     delivers them all and ends without saying it is done
//   resized  offers 2 x 2, then finds the picture is 3 x 1 and delivers that
//   twofold  sends a hundred messages that bring two descriptors each, then waits
//   sleeper  closes its socket and sleeps for half a minute
//   others   delivers one pixel: how many descriptors it has open besides its socket, its input
//            and the pipe (and standard input, output and error)
//   vast     offers a thumbnail as large as its picture, 8000 x 8000, and gives up as too large
//            once it is given a pipe for it
// The pixels are numbered: pixel i is 0xff000000 + i. With FAKE_HELPER_ENDS set in its
// environment, it ends as soon as it starts.

#include "sandbox/DecodeRequest.h"
#include "sandbox/HelperMessage.h"
#include "sandbox/HelperSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Offers width x height pixels and returns the pipe the program answers with, or -1.
int offer(int width, int height)
{
    HelperMessage size;
    size.kind = HelperMessage::Kind::Size;
    size.pictureWidth = width;
    size.pictureHeight = height;
    size.width = width;
    size.height = height;
    if (!sendMessage(kHelperSocket, size)) {
        return -1;
    }
    Received answer = receiveMessage(kHelperSocket);
    return answer.status == Received::Status::Message &&
                   answer.message.kind == HelperMessage::Kind::Memory
               ? answer.fd.release()
               : -1;
}

// Sends a Size message that brings both descriptors.
bool sendWithTwo(int first, int second)
{
    HelperMessage size;
    size.kind = HelperMessage::Kind::Size;
    iovec piece{&size, sizeof size};
    msghdr header{};
    header.msg_iov = &piece;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr *rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int both[2] = {first, second};
    std::memcpy(CMSG_DATA(rights), both, sizeof both);
    return ::sendmsg(kHelperSocket, &header, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof size);
}

bool deliver(int pipe, int count)
{
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < count; ++i) {
        pixels.push_back(0xff000000u + static_cast<std::uint32_t>(i));
    }
    const auto bytes = static_cast<ssize_t>(pixels.size() * sizeof(std::uint32_t));
    return ::write(pipe, pixels.data(), static_cast<std::size_t>(bytes)) == bytes;
}

void sayDone()
{
    HelperMessage done;
    done.kind = HelperMessage::Kind::Done;
    sendMessage(kHelperSocket, done);
}

} // namespace

int main()
{
    if (std::getenv("FAKE_HELPER_ENDS")) {
        return 0;
    }
    const Received received = receiveMessage(kHelperSocket);
    const std::optional<DecodeRequest> request = received.status == Received::Status::Message
                                                     ? DecodeRequest::fromMessage(received.message)
                                                     : std::nullopt;
    if (!request) {
        return 2;
    }
    const std::string &how = request->format;
    if (how == "twofold") {
        constexpr int kMessages = 100;
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0) {
            return 1;
        }
        for (int i = 0; i < kMessages; ++i) {
            sendWithTwo(ends[0], ends[1]);
        }
        ::pause();
        return 0;
    }
    if (how == "others") {
        const int pipe = offer(1, 1);
        constexpr int kHighestLooked = 1024;
        std::uint32_t others = 0;
        for (int fd = STDERR_FILENO + 1; fd < kHighestLooked; ++fd) {
            if (fd != kHelperSocket && fd != received.fd.get() && fd != pipe &&
                ::fcntl(fd, F_GETFD) >= 0) {
                ++others;
            }
        }
        if (pipe < 0 || ::write(pipe, &others, sizeof others) != sizeof others) {
            return 1;
        }
        sayDone();
        return 0;
    }
    if (how == "vast") {
        constexpr int kSide = 8000;
        HelperMessage size;
        size.kind = HelperMessage::Kind::Size;
        size.pictureWidth = kSide;
        size.pictureHeight = kSide;
        size.width = kSide;
        size.height = kSide;
        if (!sendMessage(kHelperSocket, size)) {
            return 1;
        }
        const Received answer = receiveMessage(kHelperSocket);
        if (answer.status == Received::Status::Message) {
            HelperMessage failure;
            failure.kind = HelperMessage::Kind::Failure;
            failure.failure = HelperMessage::Failure::TooLarge;
            sendMessage(kHelperSocket, failure);
        }
        return 0;
    }
    if (how == "sleeper") {
        ::close(kHelperSocket);
        ::sleep(30);
        return 0;
    }
    if (how == "resized") {
        const int first = offer(2, 2);
        const int second = offer(3, 1);
        if (first < 0 || second < 0 || !deliver(second, 3)) {
            return 1;
        }
        sayDone();
        return 0;
    }
    const int pipe = offer(3, 2);
    const int count = how == "short" ? 5 : how == "extra" ? 8 : 6;
    if (pipe < 0 || !deliver(pipe, count)) {
        return 1;
    }
    ::close(pipe);
    if (how != "mute") {
        sayDone();
    }
    return 0;
}
