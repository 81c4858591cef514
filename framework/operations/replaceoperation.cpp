#include "replaceoperation.h"

#include "textfilecontent.h"

#include <QtCore/QRegularExpression>

namespace Tavlo {

ReplaceOperation::ReplaceOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Replace"));
}

void ReplaceOperation::backup()
{
}

bool ReplaceOperation::performOperation()
{
    if (!checkArgumentCount(3, 4))
        return false;

    const QStringList args = arguments();
    const QString path = args.at(0);
    const QString search = args.at(1);
    const QString replacement = args.at(2);
    const QString mode = args.count() > 3 ? args.at(3) : QStringLiteral("string");

    if (search.isEmpty()) {
        setError(ArgumentError, tr("Current search argument calling \"%1\" with empty search "
                                   "argument is not supported.").arg(name()));
        return false;
    }
    if (mode != QLatin1String("string") && mode != QLatin1String("regex")) {
        setError(ArgumentError, tr("Current mode argument calling \"%1\" with arguments \"%2\" is not "
                                   "supported. Please use string or regex.")
                 .arg(name(), args.join(QLatin1String("; "))));
        return false;
    }

    const bool regex = mode == QLatin1String("regex");
    return TextFileContent::edit(this, path, [&](const TextFileContent &content) {
        QString text = content.text();
        if (regex)
            text.replace(QRegularExpression(content.fromArgument(search)), content.fromArgument(replacement));
        else
            text.replace(content.fromArgument(search), content.fromArgument(replacement));
        return text;
    });
}

bool ReplaceOperation::undoOperation()
{
    return true;
}

bool ReplaceOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
