#ifndef TAVLO_QOVALOCATEGORYFILTER_H
#define TAVLO_QOVALOCATEGORYFILTER_H

#include <QtCore/QString>

class QObject;

// Implemented by an application that sorts its objects into categories; the
// event filter then drops the events of objects whose category is not
// configured. The filter object must outlive its use by the tracker.
class QOvaloCategoryFilter
{
public:
    virtual ~QOvaloCategoryFilter() = default;
    // The category of the object, or an empty text for none.
    virtual QString category(QObject *object) = 0;
};

#endif // TAVLO_QOVALOCATEGORYFILTER_H
