#pragma once

#include "engine/CutEngine.h"

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <QString>
#include <array>

// The program's numbered cursors: 1 the resting knife (KNIFE1), 2 the knife pressed into the
// picture (KNIFE2). Each is an XPM resource that carries its own hotspot. A knife that cannot be
// read (a broken build) is said on standard error and stands in as a cross, whose centre shows
// where a cut lands, rather than as an arrow, whose tip would not.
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

    // The cursor of an XPM resource, or the cross after a warning when it cannot be read.
    static QCursor loadXpm(const QString &resource);

private:
    std::array<QCursor, 2> cursors_;
};
