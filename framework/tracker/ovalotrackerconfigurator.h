#ifndef TAVLO_OVALOTRACKERCONFIGURATOR_H
#define TAVLO_OVALOTRACKERCONFIGURATOR_H

#include "qovalotracker.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

// The installer's own set-up of the usage tracker: the configuration it
// reports with, and the page, component and option facts it forwards while
// tracking is on. Consent is decided by its owner.
class OvaloTrackerConfigurator : public QObject
{
    Q_OBJECT

public:
    // The collector's host (without a scheme) and its access token.
    OvaloTrackerConfigurator(const QString &server, const QString &token);

    QStringList events() const;
    void enableTracking(bool enable);
    void startTracking();
    void transition(const QString &page) const;
    // The text goes into the click's category, so callers pass an empty one.
    void interaction(const QString &name, const QString &key, double value, const QString &text) const;

public Q_SLOTS:
    void componentSelected(const QString &component);

private:
    QOvaloTracker tracker;
    bool enabled = false;
};

#endif // TAVLO_OVALOTRACKERCONFIGURATOR_H
