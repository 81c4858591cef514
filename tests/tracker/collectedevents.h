#ifndef TAVLO_COLLECTEDEVENTS_H
#define TAVLO_COLLECTEDEVENTS_H

#include "collectorstandin.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

// One tracker event as the stand-in collector received it: its session and
// the data of each of its contexts, with the schema's short name.
struct CollectedEvent
{
    QString session;
    QList<QPair<QString, QJsonObject>> contexts;

    bool has(const QString &schema) const
    {
        for (const auto &context : contexts) {
            if (context.first == schema)
                return true;
        }
        return false;
    }
    // Takes the first context of the schema. Without one the result is an empty object, just as
    // for a context with empty data; has() tells the two apart.
    QJsonObject data(const QString &schema) const
    {
        for (const auto &context : contexts) {
            if (context.first == schema)
                return context.second;
        }
        return {};
    }
};

inline QList<CollectedEvent> collectedEvents(const CollectorStandIn &collector)
{
    QList<CollectedEvent> result;
    for (const CollectorStandIn::Upload &upload : collector.uploads()) {
        for (qsizetype i = 0; i < upload.events.size(); ++i) {
            CollectedEvent event{ upload.events.at(i).value(QLatin1String("sid")).toString(), {} };
            // An event without an envelope at its index is still kept, with no contexts.
            const QJsonArray contexts = upload.envelopes.value(i).value(QLatin1String("data")).toArray();
            for (const QJsonValue &value : contexts) {
                const QJsonObject context = value.toObject();
                // "iglu:<vendor>/<name>/jsonschema/<version>"
                event.contexts.append({ context.value(QLatin1String("schema")).toString().section(QLatin1Char('/'), 1, 1),
                                        context.value(QLatin1String("data")).toObject() });
            }
            result.append(event);
        }
    }
    return result;
}

// The events that carry a context of the schema.
inline QList<CollectedEvent> collectedEvents(const CollectorStandIn &collector, const QString &schema)
{
    QList<CollectedEvent> result;
    for (const CollectedEvent &event : collectedEvents(collector)) {
        if (event.has(schema))
            result.append(event);
    }
    return result;
}

#endif // TAVLO_COLLECTEDEVENTS_H
