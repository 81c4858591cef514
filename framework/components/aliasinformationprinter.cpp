// The alias listing of search; it reads aliases, so it lives beside them
// rather than in the foundation library.

#include "loggingutils.h"

#include "componentalias.h"

#include <QtCore/QTextStream>

#include <algorithm>
#include <cstdio>

namespace Tavlo {

void LoggingHandler::printAliasInformation(const QList<ComponentAlias *> &aliases) const
{
    QList<ComponentAlias *> sorted = aliases;
    std::sort(sorted.begin(), sorted.end(), [](const ComponentAlias *lhs, const ComponentAlias *rhs) {
        return lhs->name() < rhs->name();
    });

    QString text;
    QTextStream stream(&text);
    stream << Qt::endl;
    const bool detailed = verboseLevel() == Detailed;
    for (int i = 0; i < sorted.size(); ++i) {
        const ComponentAlias *alias = sorted.at(i);
        stream << "Name: " << alias->name() << Qt::endl;
        stream << "Display name: " << alias->displayName() << Qt::endl;
        stream << "Description: " << alias->description() << Qt::endl;
        stream << "Version: " << alias->version() << Qt::endl;
        if (detailed)
            stream << "Virtual: " << alias->value(QStringLiteral("Virtual")) << Qt::endl;
        stream << "Components: " << alias->value(QStringLiteral("RequiredComponents")) << Qt::endl;
        stream << "Required aliases: " << alias->value(QStringLiteral("RequiredAliases")) << Qt::endl;
        stream << "Optional components: " << alias->value(QStringLiteral("OptionalComponents"))
               << Qt::endl;
        stream << "Optional aliases: " << alias->value(QStringLiteral("OptionalAliases")) << Qt::endl;
        if (i + 1 < sorted.size())
            stream << QString(40, QLatin1Char('=')) << Qt::endl;
    }
    stream.flush();

    const QByteArray data = text.toLocal8Bit();
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    std::fflush(stdout);
}

} // namespace Tavlo
