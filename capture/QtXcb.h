#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// Talking to the X server beside Qt, on Qt's own connection.

// A reply of libxcb, which the caller frees with free().
struct FreeXcbReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeXcbReply>;

// Qt's own connection: requests on it reach the server after everything Qt has asked for so far.
// Null where Qt talks to no X server.
inline xcb_connection_t *qtXcbConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
