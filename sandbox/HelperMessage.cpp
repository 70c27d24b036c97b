/*
 * Sends and receives one fixed-size message per datagram, with at most one file descriptor
 * travelling beside it as SCM_RIGHTS data. Receiving first takes ownership of the descriptors that
 * arrived and only then judges the message, so a refused one leaves none open.
 */
#include "sandbox/HelperMessage.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The most descriptors a message is looked at for: one is all a message may bring.
constexpr std::size_t kDescriptorRoom = 8;

} // namespace

bool sendMessage(int socket, const HelperMessage &message, int fd)
{
    // iovec has no const form; sendmsg() only reads through it.
    iovec piece{const_cast<HelperMessage *>(&message), sizeof message};
    msghdr header{};
    header.msg_iov = &piece;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if ((message.kind == HelperMessage::Kind::Memory ||
         message.kind == HelperMessage::Kind::Request) &&
        fd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr *rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    }
    ssize_t sent = 0;
    do {
        // With MSG_NOSIGNAL a vanished peer makes the call fail with EPIPE, and so return false,
        // instead of raising SIGPIPE.
        sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof message);
}

Received receiveMessage(int socket)
{
    Received received;
    iovec piece{&received.message, sizeof received.message};
    msghdr header{};
    header.msg_iov = &piece;
    header.msg_iovlen = 1;
    // Room for more descriptors than a message may bring, so that they are all seen and closed;
    // any beyond the room the kernel closes itself (MSG_CTRUNC).
    alignas(cmsghdr) char control[CMSG_SPACE(kDescriptorRoom * sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        received.status = Received::Status::Nothing;
        return received;
    }
    std::vector<UniqueFd> descriptors;
    for (cmsghdr *part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS ||
            part->cmsg_len < CMSG_LEN(0)) {
            continue;
        }
        // cmsg_len includes the header: with 4-byte ints, CMSG_LEN(0) + 8 means two descriptors.
        const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            // Copied bytewise, since the control data need not be aligned for an int.
            std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof fd);
            descriptors.emplace_back(fd);
        }
    }
    // A closed peer (got is 0) and a failed call (got is -1) end up here too, as neither matches
    // the message's size. Returning destroys the vector, which closes whatever it holds.
    if (got != static_cast<ssize_t>(sizeof received.message) ||
        (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || descriptors.size() > 1) {
        received.status = Received::Status::Closed;
        return received;
    }
    if (!descriptors.empty()) {
        received.fd = std::move(descriptors.front());
    }
    received.status = Received::Status::Message;
    return received;
}
