#ifndef TAVLO_REMOVALNOTELABEL_H
#define TAVLO_REMOVALNOTELABEL_H

#include <QtWidgets/QLabel>

namespace Tavlo {

class PackageManagerCore;

// Under the component tree: the installed components that are removed with
// the ones the user deselected, though their boxes are still ticked, and the
// component each of them depends on.
class RemovalNoteLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(RemovalNoteLabel)

public:
    explicit RemovalNoteLabel(PackageManagerCore *core, QWidget *parent = nullptr);

    // After the components to remove were calculated.
    void updateNote();

private:
    PackageManagerCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_REMOVALNOTELABEL_H
