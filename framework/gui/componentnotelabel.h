#ifndef TAVLO_COMPONENTNOTELABEL_H
#define TAVLO_COMPONENTNOTELABEL_H

#include <QtWidgets/QLabel>

namespace Tavlo {

class Component;
class PackageManagerCore;

// Under the component tree: the components that a calculated list takes
// against their boxes, each with the component of the list that is the
// reason, a line each; hidden while there is nothing to say.
// Installation: the unticked components installed all the same, because a
// component to install depends on them. Removal: the installed components
// still ticked that are removed with the deselected ones they depend on.
class ComponentNoteLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentNoteLabel)

public:
    enum Kind { Installation, Removal };

    ComponentNoteLabel(Kind kind, PackageManagerCore *core, QWidget *parent = nullptr);

    // After the components to install and to remove were calculated.
    void updateNote();

private:
    QList<Component *> calculated() const;
    QList<Component *> related(const Component *reason) const;
    bool againstBox(const Component *component) const;

    Kind m_kind;
    PackageManagerCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENTNOTELABEL_H
