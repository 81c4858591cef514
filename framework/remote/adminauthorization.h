#ifndef TAVLO_ADMINAUTHORIZATION_H
#define TAVLO_ADMINAUTHORIZATION_H

#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Tavlo {

class AdminAuthorization
{
public:
    // True when the process's real user is the super-user.
    static bool hasAdminRights();

    // Runs program with arguments as the super-user through the system's
    // authorization tool and waits for it to end. True only for a normal
    // end with exit code 0; failures are shown (parent) or printed.
    static bool execute(QWidget *parent, const QString &program, const QStringList &arguments);
};

} // namespace Tavlo

#endif // TAVLO_ADMINAUTHORIZATION_H
