#pragma once

#include <QProxyStyle>

// The application's style: the one Qt would have chosen, with one change. The icon of a menu
// bar's extension button (shown only when the menus do not fit) is decoded when it is first
// drawn, not when the menu bar is made. Decoding it has Qt's image reader ask every installed
// image plugin whether it knows the file, which loads all of them and their libraries, and that
// made a tenth of the time before the main window's first frame.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Based on the style of that key (QStyle::name()).
    explicit ProgramStyle(const QString &baseKey);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
