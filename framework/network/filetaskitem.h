#ifndef TAVLO_FILETASKITEM_H
#define TAVLO_FILETASKITEM_H

#include "abstracttaskdata.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtNetwork/QAuthenticator>

namespace Tavlo {

// One file to transfer: source, optional target and caller data by role.
class FileTaskItem : public AbstractTaskData
{
public:
    FileTaskItem() = default;
    explicit FileTaskItem(const QString &source)
    {
        insert(SourceRole, source);
    }
    FileTaskItem(const QString &source, const QString &target)
    {
        insert(SourceRole, source);
        insert(TargetRole, target);
    }

    QString source() const { return value(SourceRole).toString(); }
};

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::FileTaskItem)
// Items carry credentials under AuthenticatorRole.
Q_DECLARE_METATYPE(QAuthenticator)

#endif // TAVLO_FILETASKITEM_H
