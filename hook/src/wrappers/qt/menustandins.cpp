#include "menustandins.h"

#include "inspector.h"
#include "menuitem.h"
#include "objectname.h"
#include "propertyvalue.h"
#include "qobjectdelegate.h"
#include "qobjectwrapper.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
bool blocked(QWidget *widget)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && widget->window() != modal && !modal->isAncestorOf(widget);
}

bool singleMatch(const QString &text, QString pattern)
{
    pattern.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    if (pattern == text)
        return true;
    const QRegularExpression expression(QRegularExpression::anchoredPattern(wildcard2regex(pattern)));
    return expression.isValid() && expression.match(text).hasMatch();
}

int findPostfix(const QString &name)
{
    const int at = int(name.lastIndexOf(QLatin1Char('_')));
    if (at >= 1 && name.at(at - 1) == QLatin1Char('\\'))
        return -1;
    return at;
}
}

FunctionCallResult<void> checkModalBlocked(QWidget *widget, bool hiddenAllowed)
{
    if (!widget->isVisible() && !hiddenAllowed)
        return FunctionCallResult<void>::error(
            QStringLiteral("Widget '%1' is hidden").arg(qualifiedNameOf(widget)));
    if (!widget->isEnabled())
        return FunctionCallResult<void>::error(
            QStringLiteral("Widget '%1' is disabled").arg(qualifiedNameOf(widget)));
    if (!blocked(widget))
        return FunctionCallResult<void>::success();
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return FunctionCallResult<void>::error(
            QStringLiteral("widget '%1' is blocked by a modal message box which says '%2'.")
                .arg(qualifiedNameOf(widget), box->text()));
    return FunctionCallResult<void>::error(
        QStringLiteral("widget '%1' is blocked by a modal dialog").arg(qualifiedNameOf(widget)));
}

QWidget *getEventWidget(QWidget *widget)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    return area && area->viewport() ? area->viewport() : widget;
}

bool nameMatchesItemText(const QString &name, const QString &itemText, QMap<QString, int> &occurrences,
                         QObject *)
{
    QString text = removeMnemonic(itemText);
    const int tab = int(text.lastIndexOf(QLatin1Char('\t')));
    if (tab >= 0)
        text.truncate(tab);
    const int count = ++occurrences[text];
    if (singleMatch(text, name))
        return true;
    const int at = findPostfix(name);
    if (at < 0)
        return false;
    return singleMatch(text, name.left(at)) && name.mid(at + 1).toInt() == count;
}

bool qObjectMatches(QObject *object, const ObjectName &name, QList<QString> &unmatched)
{
    if (!object)
        return false;
    const PropertyMap &properties = name.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == QLatin1String("occurrence"))
            continue;
        if (it.key() == QLatin1String("type")) {
            if (!it.value().matches(QString::fromLatin1(object->metaObject()->className())))
                return false;
            continue;
        }
        const QVariant value = object->property(it.key().toLatin1().constData());
        if (!value.isValid()) {
            unmatched.append(it.key());
            return false;
        }
        if (!it.value().matches(removeMnemonic(value.toString())))
            return false;
    }
    return true;
}

Argument pointerArg(const QString &className, const QString &name)
{
    return Argument(name, Inspector::self()->type(className), ObjectAttribute::Pointer(), nullptr);
}

Argument stringArg(const QString &name)
{
    return Argument(name, Inspector::self()->type(Inspector::Char), ObjectAttribute::Pointer(), nullptr);
}

} // namespace QtWrapper
} // namespace Wexel
