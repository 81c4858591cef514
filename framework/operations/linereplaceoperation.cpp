#include "linereplaceoperation.h"

#include "textfilecontent.h"


namespace Tavlo {

LineReplaceOperation::LineReplaceOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("LineReplace"));
}

void LineReplaceOperation::backup()
{
}

bool LineReplaceOperation::performOperation()
{
    if (!checkArgumentCount(3))
        return false;

    const QStringList args = arguments();
    const QString path = args.at(0);
    if (args.at(1).isEmpty()) {
        setError(ArgumentError, tr("Invalid argument in %1: Empty search argument is not supported.")
                 .arg(name()));
        return false;
    }

    return TextFileContent::edit(this, path, [&args](const TextFileContent &content) {
        const QString search = content.fromArgument(args.at(1));
        const QString replacement = content.fromArgument(args.at(2));
        QStringList lines = content.text().split(QLatin1Char('\n'));
        // A final line feed ends the last line; it starts no empty one.
        if (lines.last().isEmpty())
            lines.removeLast();
        QString result;
        for (QString &line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            result += line.trimmed().startsWith(search) ? replacement : line;
            result += QLatin1Char('\n');
        }
        return result;
    });
}

bool LineReplaceOperation::undoOperation()
{
    return true;
}

bool LineReplaceOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
