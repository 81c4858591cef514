#ifndef TAVLO_WELCOMEPAGE_H
#define TAVLO_WELCOMEPAGE_H

#include "packagemanagerpage.h"

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

// The installer's first page: a greeting with the product name, what setup
// does, where the documentation is, what a typical installation takes.
// A commit page: only the wizard customisation leads back to it.
class WelcomePage : public Tavlo::PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(WelcomePage)

public:
    static constexpr int Id = 0x0FFC;

    explicit WelcomePage(Tavlo::PackageManagerCore *core);

    void initializePage() override;

private:
    static QLabel *createLabel(const QString &objectName, const QString &text);
};

#endif // TAVLO_WELCOMEPAGE_H
