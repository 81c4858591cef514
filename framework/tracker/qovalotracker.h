#ifndef TAVLO_QOVALOTRACKER_H
#define TAVLO_QOVALOTRACKER_H

#include <QtCore/QObject>
#include <QtCore/QString>

class QOvaloConfiguration;

// The application's handle on the usage tracker. Any number may exist; they
// all act on the one process-wide tracker, which outlives them. Call it on
// the GUI thread.
class QOvaloTracker : public QObject
{
    Q_OBJECT

public:
    QOvaloTracker();

    QOvaloConfiguration *configuration() const;
    bool isEnabled() const;
    // Starts or stops the tracker's worker; a configuration that is not
    // valid keeps it off.
    void setEnabled(bool on);
    void startNewSession();
    void clearCache();

    // A screen view.
    void transition(const QString &name) const;
    void transition(const QString &name, const QString &key, double value) const;
    // A click; a category that is not configured drops it, an empty one never.
    void interaction(const QString &name, const QString &category) const;
    void interaction(const QString &name, const QString &key, double value, const QString &category) const;
    void contextData(const QString &key, const QString &value) const;
    void dimensionData(const QString &key, QString &value) const;
};

#endif // TAVLO_QOVALOTRACKER_H
