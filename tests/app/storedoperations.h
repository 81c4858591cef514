#ifndef TAVLO_TESTS_APP_STOREDOPERATIONS_H
#define TAVLO_TESTS_APP_STOREDOPERATIONS_H

#include "binarycontent.h"
#include "binaryformat.h"
#include "errors.h"

#include <QtCore/QFile>

// The operations a maintenance tool's data file holds, and its marker;
// *error is set when the file cannot be read back.
inline QList<Tavlo::OperationBlob> storedOperations(const QString &dataFile, qint64 *marker, QString *error)
{
    QList<Tavlo::OperationBlob> operations;
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return operations;
    }
    Tavlo::ResourceCollectionManager resources;
    try {
        Tavlo::BinaryContent::readBinaryContent(&file, &operations, &resources, marker,
                                                Tavlo::BinaryContent::DataFileCookie);
    } catch (const Tavlo::Error &e) {
        *error = e.message();
    }
    return operations;
}

#endif // TAVLO_TESTS_APP_STOREDOPERATIONS_H
