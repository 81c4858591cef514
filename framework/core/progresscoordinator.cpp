/*
 * Combines the progress of many weighted parts into one percentage and passes texts on to signals
 * and the log. A part registers with its weight; a relay object then hands each of its reports to
 * changePartProgress(), which adds up finished parts, running parts and manual points. In undo
 * mode the same reports make the percentage fall from the value reached before. Parts are told
 * apart by object name, so the name must be the same at registration and at each report.
 */
#include "progresscoordinator.h"

#include "globals.h"
#include "loggingutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>

#include <cmath>

namespace Tavlo {

class ProgressCoordinatorPrivate
{
public:
    struct Spinner
    {
        QString characters = QStringLiteral("/-\\|");
        quint8 index = 0;
    };

    // The share each part has reported: the parts still running in the
    // table with their sum, the finished ones (share 0) in the set. Every
    // archive of a large run reports before the first one finishes, so the
    // sum over the others is taken from the total, not walked.
    QHash<QString, double> pendingShares;
    double pendingTotal = 0;
    QSet<QString> finishedParts;
    QHash<QString, double> partWeights;

    // Replaces the part's earlier share instead of adding to it, because reports are cumulative:
    // 20 followed by 30 leaves 30 in the total, not 50. A share of 0 moves the part to the
    // finished set.
    void setShare(const QString &key, double share)
    {
        const auto it = pendingShares.find(key);
        if (it != pendingShares.end()) {
            pendingTotal -= it.value();
            pendingShares.erase(it);
        }
        if (share == 0) {
            finishedParts.insert(key);
        } else {
            finishedParts.remove(key);
            pendingShares.insert(key, share);
            pendingTotal += share;
        }
        if (pendingShares.isEmpty())
            pendingTotal = 0; // no rounding left over from the parts gone
    }
    void clearShares()
    {
        pendingShares.clear();
        pendingTotal = 0;
        finishedParts.clear();
    }
    Spinner spinner;
    QString labelText;
    double completePercentage = 0;
    // Sum of the shares of finished parts. In undo mode it starts at the percentage reached and
    // each finished part lowers it.
    double basePercentage = 0;
    int manualPoints = 0;
    // Taken out of what the parts can fill, but not added to the percentage: with 10 reserved and
    // no manual points, weights summing to 1 end at 90.
    int reservedPoints = 0;
    bool undoMode = false;
    double percentageBeforeUndo = 0;
};

size_t qHash(const QPointer<QObject> &key, size_t) noexcept
{
    if (key.isNull())
        return 0;
    return ::qHash(quintptr(key.data()), 0);
}

ProgressCoordinator::ProgressCoordinator(QObject *parent)
    : QObject(parent)
    , d_ptr(new ProgressCoordinatorPrivate)
{
}

ProgressCoordinator::~ProgressCoordinator() = default;

ProgressCoordinator *ProgressCoordinator::instance()
{
    // Goes with the application object; a later call makes a new one.
    static QPointer<ProgressCoordinator> coordinator;
    if (!coordinator)
        coordinator = new ProgressCoordinator(QCoreApplication::instance());
    return coordinator;
}

// Passes one part's progress on with the part named: the coordinator's own
// sender() would search all the parts ever connected to it.
class PartProgressRelay : public QObject
{
    Q_OBJECT

public:
    PartProgressRelay(QObject *part, ProgressCoordinator *coordinator)
        : QObject(coordinator)
        , m_part(part)
        , m_coordinator(coordinator)
    {}

public Q_SLOTS:
    void relay(double fraction) { m_coordinator->changePartProgress(m_part, fraction); }

private:
    // Turns null when the part is destroyed; changePartProgress() ignores a null origin.
    QPointer<QObject> m_part;
    ProgressCoordinator *m_coordinator;
};

// The signal is given in the SIGNAL() form and must carry a double. Registering a second object
// under the same name replaces the weight for both.
void ProgressCoordinator::registerPartProgress(QObject *sender, const char *signal,
                                               double partProgressSize)
{
    Q_D(ProgressCoordinator);
    if (!sender)
        return;
    d->partWeights.insert(sender->objectName(), partProgressSize);
    auto *relay = new PartProgressRelay(sender, this);
    connect(sender, signal, relay, SLOT(relay(double)));
    // The relay belongs to the coordinator, so without this it would outlive its part and pile up.
    connect(sender, &QObject::destroyed, relay, &QObject::deleteLater);
}

// Drops the weights but not the relays: a part that reports again without being registered anew
// only causes a warning.
void ProgressCoordinator::reset()
{
    Q_D(ProgressCoordinator);
    d->clearShares();
    d->partWeights.clear();
    d->labelText.clear();
    d->completePercentage = 0;
    d->basePercentage = 0;
    d->percentageBeforeUndo = 0;
    d->manualPoints = 0;
    d->reservedPoints = 0;
    d->undoMode = false;
    emit detailTextResetNeeded();
}

// Clearing the weights means that the parts of the undo have to be registered after this call.
// Clearing the finished set lets a name that was completed on the way forward count again.
void ProgressCoordinator::setUndoMode()
{
    Q_D(ProgressCoordinator);
    d->undoMode = true;
    d->clearShares();
    d->partWeights.clear();
    d->basePercentage = progressInPercentage();
    d->percentageBeforeUndo = progressInPercentage();
}

QString ProgressCoordinator::labelText() const
{
    Q_D(const ProgressCoordinator);
    return d->labelText;
}

void ProgressCoordinator::setLabelText(const QString &text)
{
    Q_D(ProgressCoordinator);
    if (d->labelText == text)
        return;
    d->labelText = text;
    printProgressMessage(text);
    printProgressPercentage(progressInPercentage());
}

int ProgressCoordinator::progressInPercentage() const
{
    Q_D(const ProgressCoordinator);
    return int(std::round(d->completePercentage));
}

// For direct signal connections; outside a slot call sender() is null and the report is dropped.
void ProgressCoordinator::partProgressChanged(double fraction)
{
    changePartProgress(sender(), fraction);
}

void ProgressCoordinator::changePartProgress(QObject *origin, double fraction)
{
    Q_D(ProgressCoordinator);
    if (fraction < 0 || fraction > 1) {
        qCWarning(lcInstallerInstallLog) << "The fraction is outside from possible value:"
                                         << fraction;
        return;
    }
    if (fraction == 0 || !origin)
        return;

    const QString key = origin->objectName();
    // A second report of completion would add the share to basePercentage twice.
    if (fraction == 1 && d->finishedParts.contains(key))
        return;

    const double weight = d->partWeights.value(key, 0);
    if (weight == 0) {
        qCWarning(lcInstallerInstallLog)
            << "It seems that this sender was not registered in the right way:" << origin;
        return;
    }

    double share;
    double newValue;
    if (!d->undoMode) {
        // Parts divide what manual and reserved points leave over. With 10 of each, weight 0.5 and
        // fraction 0.5 the share is 80 * 0.5 * 0.5 = 20, and with nothing else reported the new
        // value is 10 + 0 + 20 = 30.
        share = (100 - d->manualPoints - d->reservedPoints) * weight * fraction;
        newValue = d->manualPoints + d->basePercentage + share
            + allPendingCalculatedPartPercentages(key);
    } else {
        // Scaled to the percentage at the start of the undo, so weights summing to 1 lead back to
        // 0. From 80, weight 0.5 at fraction 0.5 gives a share of 20 and, with no other part
        // running, a value of 60.
        share = weight * d->percentageBeforeUndo * fraction;
        newValue = d->basePercentage - share + allPendingCalculatedPartPercentages(key);
    }

    if (newValue < 0) {
        qCDebug(lcDeveloperBuild) << newValue
                                  << "is smaller than 0 - this should not happen more than once";
        newValue = 0;
    } else if (newValue > 100) {
        qCDebug(lcDeveloperBuild) << newValue
                                  << "is bigger than 100 - this should not happen more than once";
        newValue = 100;
    }

    const double rounded = std::round(newValue);
    const double current = std::round(d->completePercentage);
    // Only reports a step in the wrong direction; the new value is taken all the same. Rounding
    // first keeps tiny floating point differences quiet.
    if ((!d->undoMode && rounded < current) || (d->undoMode && rounded > current))
        qCWarning(lcInstallerInstallLog) << "Something is wrong with the calculation of the progress.";

    d->completePercentage = newValue;
    // A finished part's share moves into the base and leaves the pending table, so later reports
    // of other parts count it once.
    if (fraction == 1) {
        d->basePercentage += d->undoMode ? -share : share;
        d->setShare(key, 0);
    } else {
        d->setShare(key, share);
    }
    printProgressPercentage(progressInPercentage());
}

// Raises the shown value at once; later part reports include the points through manualPoints. In
// undo mode the percentage stays untouched and no events are processed.
void ProgressCoordinator::addManualPercentagePoints(int value)
{
    Q_D(ProgressCoordinator);
    d->manualPoints += value;
    if (d->undoMode)
        return;
    d->completePercentage = qMin(100.0, d->completePercentage + value);
    QCoreApplication::processEvents();
}

void ProgressCoordinator::addReservePercentagePoints(int value)
{
    Q_D(ProgressCoordinator);
    d->reservedPoints += value;
}

void ProgressCoordinator::emitDetailTextChanged(const QString &text)
{
    emit detailTextChanged(text);
    printProgressMessage(text);
    printProgressPercentage(progressInPercentage());
}

// The detail text keeps its line breaks, the label loses them: "a\nb" becomes "ab". Pending events
// are handled before returning, so other slots may run inside this call.
void ProgressCoordinator::emitLabelAndDetailTextChanged(const QString &text)
{
    emit detailTextChanged(text);
    QString label = text;
    label.remove(QLatin1Char('\n'));
    setLabelText(label);
    QCoreApplication::processEvents();
}

void ProgressCoordinator::emitAdditionalProgressStatus(const QString &status)
{
    emit additionalProgressStatusChanged(status);
}

void ProgressCoordinator::printProgressPercentage(int progress)
{
    Q_D(ProgressCoordinator);
    if (!LoggingHandler::instance().isVerbose())
        return;
    ProgressCoordinatorPrivate::Spinner &spinner = d->spinner;
    // Without a stream, formatted once: the scripts of a large tree report
    // once per component. The spinner's characters are ASCII.
    qCDebug(lcProgressIndicator, "[%c %d%%]", spinner.characters.at(spinner.index).toLatin1(),
            progress);
    // Wraps after the last of the four characters: index 3 goes back to 0.
    spinner.index = quint8((spinner.index + 1) % spinner.characters.size());
}

void ProgressCoordinator::printProgressMessage(const QString &message)
{
    qCDebug(lcInstallerInstallLog).noquote() << message;
}

// The part being reported is left out because its new share is added by the caller. With 20 and 30
// pending, excluding the first gives 30; a name not in the table subtracts nothing.
double ProgressCoordinator::allPendingCalculatedPartPercentages(const QString &excludeKey) const
{
    Q_D(const ProgressCoordinator);
    return d->pendingTotal - d->pendingShares.value(excludeKey, 0);
}

} // namespace Tavlo

#include "progresscoordinator.moc"
