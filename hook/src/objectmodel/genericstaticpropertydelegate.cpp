#include "genericstaticpropertydelegate.h"

#include "propertydeclaration.h"

#include <QStringList>

#include <cstdio>

namespace Wexel {

GenericStaticPropertyDelegate::GenericStaticPropertyDelegate(const QString &className,
                                                             const QList<QString> &declarations)
    : StaticPropertyDelegate(className), m_declarations(new PropertyDeclaration *[size_t(declarations.size())])
{
    for (const QString &text : declarations) {
        const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A short declaration names no property it could be turned into.
        if (parts.size() < 6) {
            std::fprintf(stderr, "GenericStaticPropertyDelegate: skipping the declaration '%s' of class %s\n",
                         text.toLocal8Bit().constData(), className.toLocal8Bit().constData());
            continue;
        }
        m_declarations[m_count++] = new PropertyDeclaration(className, parts.at(0), parts.at(1), parts.at(2),
                                                            parts.at(3), parts.at(4) == QLatin1String("1"),
                                                            parts.at(5) == QLatin1String("1"));
    }
}

GenericStaticPropertyDelegate::~GenericStaticPropertyDelegate()
{
    for (unsigned i = 0; i < m_count; ++i)
        delete m_declarations[i];
    delete[] m_declarations;
}

} // namespace Wexel
