#ifndef TAVLO_SETTINGS_P_H
#define TAVLO_SETTINGS_P_H

#include "settings.h"

#include <QtCore/QSharedData>

namespace Tavlo {

class Settings::Private : public QSharedData
{
public:
    // Several values per key, the most recently inserted first.
    QMultiHash<QString, QVariant> m_data;
    bool m_replacementRepos = false;

    void setValue(const QString &key, const QVariant &value)
    {
        m_data.remove(key);
        m_data.insert(key, value);
    }

    QString absolutePathFromKey(const QString &key, const QString &suffix = QString()) const;
};

} // namespace Tavlo

#endif // TAVLO_SETTINGS_P_H
