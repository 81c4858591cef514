#ifndef TAVLO_FILETASKRESULT_H
#define TAVLO_FILETASKRESULT_H

#include "abstracttaskdata.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace Tavlo {

// The outcome of one transfer: checksum, written file and the answered item.
class FileTaskResult : public AbstractTaskData
{
public:
    FileTaskResult() = default;

    QString target() const { return value(TargetRole).toString(); }
};

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::FileTaskResult)

#endif // TAVLO_FILETASKRESULT_H
