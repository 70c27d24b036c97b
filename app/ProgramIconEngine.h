#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// The program's icon, for the task bar and every window's caption. Its images are decoded when a
// size of it is first asked for, not when the application starts. The window system is offered
// the sizes of the icon resource (16, 32 and 48 pixels), which every window's first frame needs;
// the 256-pixel image is decoded only when a larger size is asked for. Images that cannot be read
// (a broken build) are said once on standard error and not tried again; the icon is then empty.
class ProgramIconEngine final : public QIconEngine
{
public:
    static QIcon icon();
    // The same icon from other files: smallImages for 48 pixels and less, largeImage (PNG) above.
    static QIcon icon(const QString &smallImages, const QString &largeImage);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override { return false; }
    QIconEngine *clone() const override;
    QString key() const override;

private:
    ProgramIconEngine(QString smallImages, QString largeImage);
    ProgramIconEngine(const ProgramIconEngine &) = default;

    // The images that serve a request for size, decoded now if they have not been tried yet.
    QIcon &imagesFor(QSize size);

    QString smallImagesFile_;
    QString largeImageFile_;
    QIcon smallImages_;
    QIcon largeImage_;
    bool smallImagesTried_ = false;
    bool largeImageTried_ = false;
};
