#ifndef WEXEL_QOBJECTTREESTANDIN_H
#define WEXEL_QOBJECTTREESTANDIN_H

// Stand-in: the smallest part of the QObject tree the wrapper registry
// calls, until the tree's own delegate replaces this file.

class QObject;

namespace Wexel {
namespace QtWrapper {

class QObjectHierarchyDelegate
{
public:
    // Forgets the object in the list of top-level objects; uses the
    // pointer as a key only.
    static void remove_qobject(QObject *object);
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QOBJECTTREESTANDIN_H
