#include "qovalostorage.h"

QOvaloStorage::QOvaloStorage(QObject *parent)
    : QObject(parent)
{
}

QOvaloStorage::~QOvaloStorage() = default;
