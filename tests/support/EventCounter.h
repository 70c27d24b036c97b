#pragma once

#include <QEvent>
#include <QObject>

// Counts the events of one type that an object receives while the counter lives, whoever sends
// them; the events go on to the object, which handles them as it would without the counter.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type) : type_(type)
    {
        watched->installEventFilter(this);
    }

    int count() const { return count_; }

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        if (event->type() == type_) {
            ++count_;
        }
        return false;
    }

private:
    QEvent::Type type_;
    int count_ = 0;
};
