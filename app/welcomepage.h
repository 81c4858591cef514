#ifndef TAVLO_WELCOMEPAGE_H
#define TAVLO_WELCOMEPAGE_H

#include "packagemanagerpage.h"

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

class TelemetryWidget;

// The installer's first page: a greeting with the product name, what setup
// does, where the documentation is, what a typical installation takes.
// A commit page: only the wizard customisation leads back to it. Where
// the installer names a usage collector, it asks for consent, waits for a
// choice and applies it when it is left.
class WelcomePage : public Tavlo::PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(WelcomePage)

public:
    static constexpr int Id = 0x0FFC;

    explicit WelcomePage(Tavlo::PackageManagerCore *core);

    void initializePage() override;
    bool isComplete() const override;
    void leaving() override;

private:
    static QLabel *createLabel(const QString &objectName, const QString &text);

    // The usage-statistics choice, when the installer names a collector.
    TelemetryWidget *m_telemetry = nullptr;
};

#endif // TAVLO_WELCOMEPAGE_H
