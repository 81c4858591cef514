#ifndef WEXEL_QTWRAPPER_ACTIVATELINK_H
#define WEXEL_QTWRAPPER_ACTIVATELINK_H

#include "object.h"

class QLabel;
class QTextBrowser;

namespace Wexel {

class Class;

namespace QtWrapper {

// activateLink makes a label or text browser act as if the user followed
// a link: its link signal is emitted with the url.
SharedPtr<Object> activateLinkByName(void **args, const Class *);
SharedPtr<Object> activateLabelLink(void **args, const Class *);
SharedPtr<Object> activateTextBrowserLink(void **args, const Class *);
SharedPtr<Object> activateLabelLink(QLabel *label, const QString &url);
// The url is read tolerantly, so a malformed one still reaches the slots.
SharedPtr<Object> activateTextBrowserLink(QTextBrowser *browser, const QString &url);

// The three overloads, by name, on a QTextBrowser and on a QLabel.
void registerActivateLinkFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_ACTIVATELINK_H
