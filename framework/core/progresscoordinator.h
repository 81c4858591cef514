#ifndef TAVLO_PROGRESSCOORDINATOR_H
#define TAVLO_PROGRESSCOORDINATOR_H

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

class ProgressCoordinatorPrivate;

// Combines the weighted progress of the parts of a run into one percentage,
// and carries the run's label and detail lines to the user interface and the
// console. Senders are told apart by their object names.
class ProgressCoordinator : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgressCoordinator)
    Q_DECLARE_PRIVATE(ProgressCoordinator)

public:
    static ProgressCoordinator *instance();
    ~ProgressCoordinator() override;

    // Connects the sender's signal (a SIGNAL() string with one double) to
    // what partProgressChanged does, through a relay that names the sender;
    // the weight is the part's share of the whole.
    void registerPartProgress(QObject *sender, const char *signal, double partProgressSize);

public Q_SLOTS:
    void reset();
    void setUndoMode();

    QString labelText() const;
    void setLabelText(const QString &text);

    int progressInPercentage() const;
    void partProgressChanged(double fraction);

    void addManualPercentagePoints(int value);
    void addReservePercentagePoints(int value);

    void emitDetailTextChanged(const QString &text);
    void emitLabelAndDetailTextChanged(const QString &text);
    void emitAdditionalProgressStatus(const QString &status);

    void printProgressPercentage(int progress);
    void printProgressMessage(const QString &message);

Q_SIGNALS:
    void detailTextChanged(const QString &text);
    void detailTextResetNeeded();
    void additionalProgressStatusChanged(const QString &status);

private:
    friend class PartProgressRelay;
    explicit ProgressCoordinator(QObject *parent);
    void changePartProgress(QObject *origin, double fraction);
    double allPendingCalculatedPartPercentages(const QString &excludeKey) const;

    QScopedPointer<ProgressCoordinatorPrivate> d_ptr;
};

// The address of the object, or 0 for a null or expired pointer; the seed is
// always 0.
size_t qHash(const QPointer<QObject> &key, size_t = 0) noexcept;

} // namespace Tavlo

#endif // TAVLO_PROGRESSCOORDINATOR_H
