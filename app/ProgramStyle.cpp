/*
 * Hands out a placeholder engine for the two toolbar extension icons and passes every other
 * standard icon straight through. Each drawing or size query on the placeholder goes through
 * icon(), which fetches the real icon from the base style and keeps it.
 */
#include "app/ProgramStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

// Stands for one standard icon of a style and asks the style for it only when the icon is first
// used.
class DeferredStandardIcon final : public QIconEngine
{
public:
    DeferredStandardIcon(const QStyle *style, QStyle::StandardPixmap which)
        : style_(style), which_(which)
    {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Answering needs the real icon, so even this question loads it.
    bool isNull() override { return icon().isNull(); }
    QIconEngine *clone() const override { return new DeferredStandardIcon(*this); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }

private:
    const QIcon &icon()
    {
        // A null result is not remembered: the next use asks again. Once the style is destroyed,
        // an icon already fetched still serves, and one never fetched stays null.
        if (icon_.isNull() && style_) {
            icon_ = style_->standardIcon(which_);
        }
        return icon_;
    }

    // Becomes null when the style is destroyed, since an icon can outlive it.
    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
};

} // namespace

ProgramStyle::ProgramStyle(const QString &baseKey) : QProxyStyle(baseKey) {}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton) {
        // The base style is asked, not this one, which would answer with another placeholder,
        // endlessly. QIcon owns the engine.
        return QIcon(new DeferredStandardIcon(baseStyle(), standardIcon));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
