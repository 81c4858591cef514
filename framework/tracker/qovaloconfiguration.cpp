/*
 * Hands the parent to QObject, which then owns the configuration object.
 */
#include "qovaloconfiguration.h"

QOvaloConfiguration::QOvaloConfiguration(QObject *parent)
    : QObject(parent)
{
}
