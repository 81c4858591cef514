#ifndef TAVLOTOOLS_BINARYCREATOR_H
#define TAVLOTOOLS_BINARYCREATOR_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QFileDevice;
QT_END_NAMESPACE

namespace TavloTools {

// Appends, at the file's position, the 48-byte trailer that marks a program
// as a maintenance tool whose content lives in a data file of its own.
// Throws Tavlo::Error when a write fails.
void createMTDatFile(QFileDevice &file);

} // namespace TavloTools

#endif // TAVLOTOOLS_BINARYCREATOR_H
