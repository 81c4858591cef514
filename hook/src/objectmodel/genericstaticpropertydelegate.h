#pragma once

#include "staticpropertydelegate.h"

#include <QList>
#include <QString>

namespace Wexel {

// The properties the runner declares for a class, each as "type,name,getter,
// setter,static,stored".
class GenericStaticPropertyDelegate : public StaticPropertyDelegate
{
public:
    GenericStaticPropertyDelegate(const QString &className, const QList<QString> &declarations);
    ~GenericStaticPropertyDelegate() override;

    int numProperties() override { return int(m_count); }
    const PropertyDeclaration *propertyDeclaration(int i) override { return m_declarations[i]; }

private:
    unsigned m_count = 0;
    PropertyDeclaration **m_declarations;
};

} // namespace Wexel
