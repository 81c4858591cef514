#include "activatelink.h"

#include "globalclass.h"
#include "globalfunctions.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"

#include <QtCore/QMetaObject>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>

namespace Wexel {
namespace QtWrapper {

namespace {
QString fromUtf8(void *text)
{
    return QString::fromUtf8(static_cast<const char *>(text));
}

SharedPtr<Object> invoked(bool ok)
{
    return ok ? Inspector::self()->voidObject() : SharedPtr<Object>();
}
}

SharedPtr<Object> activateLabelLink(QLabel *label, const QString &url)
{
    if (url.isEmpty())
        return failWith(QStringLiteral("URL is empty"));
    return invoked(QMetaObject::invokeMethod(label, "linkActivated", Q_ARG(QString, url)));
}

SharedPtr<Object> activateTextBrowserLink(QTextBrowser *browser, const QString &url)
{
    if (url.isEmpty())
        return failWith(QStringLiteral("URL is empty"));
    return invoked(
        QMetaObject::invokeMethod(browser, "anchorClicked", Q_ARG(QUrl, QUrl(url, QUrl::TolerantMode))));
}

SharedPtr<Object> activateLinkByName(void **args, const Class *)
{
    const SharedPtr<Object> object = Inspector::self()->findObject(fromUtf8(args[0]));
    if (!object)
        return SharedPtr<Object>();
    const QString url = fromUtf8(args[1]);
    if (auto *browser = unwrapQObject<QTextBrowser>(object))
        return activateTextBrowserLink(browser, url);
    if (auto *label = unwrapQObject<QLabel>(object))
        return activateLabelLink(label, url);
    return failWith(QStringLiteral("Expected QTextBrowser or QLabel argument"));
}

SharedPtr<Object> activateLabelLink(void **args, const Class *)
{
    return activateLabelLink(static_cast<QLabel *>(args[0]), fromUtf8(args[1]));
}

SharedPtr<Object> activateTextBrowserLink(void **args, const Class *)
{
    return activateTextBrowserLink(static_cast<QTextBrowser *>(args[0]), fromUtf8(args[1]));
}

void registerActivateLinkFunctions()
{
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const QString name = QStringLiteral("activateLink");
    const Argument url = charArg(QStringLiteral("url"), ObjectAttribute::PointerFlag);
    const QString object = QStringLiteral("object");
    global->addMethod(new GlobalMethod(static_cast<GlobalMethod::RawFunction>(&activateLinkByName), voidArg(),
                                       name, Signature(charArg(object, ObjectAttribute::PointerFlag), url), true));
    global->addMethod(new GlobalMethod(static_cast<GlobalMethod::RawFunction>(&activateTextBrowserLink),
                                       voidArg(), name,
                                       Signature(classArg("QTextBrowser", object, ObjectAttribute::PointerFlag), url), true));
    global->addMethod(new GlobalMethod(static_cast<GlobalMethod::RawFunction>(&activateLabelLink), voidArg(),
                                       name, Signature(classArg("QLabel", object, ObjectAttribute::PointerFlag), url), true));
}

} // namespace QtWrapper
} // namespace Wexel
