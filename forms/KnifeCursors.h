#pragma once

#include "engine/CutEngine.h"

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <array>

// The program's numbered cursors: 1 the resting knife (KNIFE1), 2 the knife pressed into the
// picture (KNIFE2). Each is an XPM resource that carries its own hotspot.
class KnifeCursors
{
public:
    // Arrow cursors until load() has run.
    KnifeCursors() = default;

    void load();
    const QCursor &cursor(Knife knife) const;

    // The hotspot in an XPM's values line ("width height colours chars x_hotspot y_hotspot"), or
    // (0, 0) when the line gives none.
    static QPoint xpmHotspot(const QByteArray &xpm);

private:
    static QCursor loadXpm(const char *resource);

    std::array<QCursor, 2> cursors_;
};
