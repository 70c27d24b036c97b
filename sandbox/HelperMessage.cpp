#include "sandbox/HelperMessage.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

bool sendMessage(int socket, const HelperMessage &message, int fd)
{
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
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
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
    // A descriptor that came along is taken even with a message that is refused, so that none
    // is left open.
    for (cmsghdr *part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
        if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS &&
            part->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&received.fd, CMSG_DATA(part), sizeof received.fd);
        }
    }
    if (got != static_cast<ssize_t>(sizeof received.message) ||
        (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (received.fd >= 0) {
            ::close(received.fd);
            received.fd = -1;
        }
        received.status = Received::Status::Closed;
        return received;
    }
    received.status = Received::Status::Message;
    return received;
}
