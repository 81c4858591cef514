#include "qmodelindexstaticpropertydelegate.h"

#include "globalfunctions.h"
#include "inspector.h"
#include "propertydeclaration.h"
#include "qtarguments.h"
#include "qtitemdelegate.h"
#include "wrapvalue.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

#include <iterator>

namespace Wexel {
namespace QtWrapper {

namespace {

SharedPtr<Object> text(const QString &value)
{
    return Inspector::self()->createPrimitive(value.toUtf8().constData());
}

SharedPtr<Object> nullText()
{
    return Inspector::self()->createNull(Inspector::self()->type(Inspector::Char));
}

SharedPtr<Object> boolean(bool value)
{
    return Inspector::self()->createPrimitive(value);
}

QString roleText(SharedPtr<Object> object, int role)
{
    const QModelIndex index = retrieveModelIndex(object);
    return index.model() ? index.data(role).toString() : QString();
}

// "#" and alpha, red, green, blue as upper-case hexadecimal pairs; empty
// for no colour.
QString colourText(SharedPtr<Object> object, int role)
{
    const QModelIndex index = retrieveModelIndex(object);
    if (!index.model())
        return QString();
    const QVariant value = index.data(role);
    if (!value.isValid() || !value.canConvert<QBrush>())
        return QString();
    const QColor colour = qvariant_cast<QBrush>(value).color();
    if (!colour.isValid())
        return QString();
    return QStringLiteral("#%1%2%3%4")
        .arg(colour.alpha(), 2, 16, QLatin1Char('0'))
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QAbstractItemView *itemViewOf(SharedPtr<Object> object)
{
    const AbstractViewData *data = viewDataOf(object);
    return data && data->view() ? data->itemView() : nullptr;
}

SharedPtr<Object> mi_get_text(SharedPtr<Object> o) { return text(roleText(o, Qt::DisplayRole)); }
SharedPtr<Object> mi_get_tooltip(SharedPtr<Object> o) { return text(roleText(o, Qt::ToolTipRole)); }
SharedPtr<Object> mi_get_whatsthis(SharedPtr<Object> o) { return text(roleText(o, Qt::WhatsThisRole)); }
SharedPtr<Object> mi_get_statustip(SharedPtr<Object> o) { return text(roleText(o, Qt::StatusTipRole)); }
SharedPtr<Object> mi_get_backgroundColor(SharedPtr<Object> o) { return text(colourText(o, Qt::BackgroundRole)); }
SharedPtr<Object> mi_get_foregroundColor(SharedPtr<Object> o) { return text(colourText(o, Qt::ForegroundRole)); }

SharedPtr<Object> mi_get_viewtype(SharedPtr<Object> o)
{
    QAbstractItemView *view = itemViewOf(o);
    if (qobject_cast<QListView *>(view))
        return text(QStringLiteral("QListView"));
    if (qobject_cast<QTreeView *>(view))
        return text(QStringLiteral("QTreeView"));
    if (qobject_cast<QTableView *>(view))
        return text(QStringLiteral("QTableView"));
    return nullText();
}

SharedPtr<Object> mi_get_font(SharedPtr<Object> o)
{
    const QModelIndex index = retrieveModelIndex(o);
    QFont font;
    if (index.model()) {
        const QVariant value = index.data(Qt::FontRole);
        if (value.isValid())
            font = qvariant_cast<QFont>(value);
    }
    return wrapValue<QFont>("QFont", font);
}

SharedPtr<Object> mi_get_checkstate(SharedPtr<Object> o)
{
    const QModelIndex index = retrieveModelIndex(o);
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return text(QStringLiteral("uncheckable"));
    const QVariant value = index.model() ? index.data(Qt::CheckStateRole) : QVariant();
    if (!value.isValid())
        return text(QStringLiteral("unknown"));
    switch (value.toInt()) {
    case Qt::Unchecked: return text(QStringLiteral("unchecked"));
    case Qt::PartiallyChecked: return text(QStringLiteral("partiallyChecked"));
    case Qt::Checked: return text(QStringLiteral("checked"));
    default: return text(QStringLiteral("unknown"));
    }
}

SharedPtr<Object> mi_get_selected(SharedPtr<Object> o)
{
    QAbstractItemView *view = o ? itemViewOf(o) : nullptr;
    const QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    return boolean(selection && selection->isSelected(retrieveModelIndex(o)));
}

SharedPtr<Object> mi_get_collapsed(SharedPtr<Object> o)
{
    auto *tree = qobject_cast<QTreeView *>(itemViewOf(o));
    return boolean(tree && !tree->isExpanded(retrieveModelIndex(o)));
}

SharedPtr<Object> mi_get_enabled(SharedPtr<Object> o)
{
    return boolean(retrieveModelIndex(o).flags() & Qt::ItemIsEnabled);
}

SharedPtr<Object> mi_get_editable(SharedPtr<Object> o)
{
    return boolean(retrieveModelIndex(o).flags() & Qt::ItemIsEditable);
}

SharedPtr<Object> mi_get_displayText(SharedPtr<Object> o)
{
    if (!o || o->isNull())
        return nullText();
    const QModelIndex index = retrieveModelIndex(o);
    QAbstractItemView *view = itemViewOf(o);
    auto *delegate = view ? qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)) : nullptr;
    if (!delegate)
        return nullText();
    return text(delegate->displayText(index.data(Qt::DisplayRole), view->locale()));
}

enum Kind { Name, Text, Bool, Font };

struct Row
{
    const char *name;
    Kind kind;
    PropertyDeclaration::ReadFunction read;
    PropertyDeclaration::WriteFunction write;
};

const Row rows[] = {
    {"row", Name, nullptr, nullptr},
    {"column", Name, nullptr, nullptr},
    {"text", Text, &mi_get_text, &mi_set_text},
    {"viewType", Text, &mi_get_viewtype, nullptr},
    {"toolTip", Text, &mi_get_tooltip, nullptr},
    {"backgroundColor", Text, &mi_get_backgroundColor, nullptr},
    {"font", Font, &mi_get_font, nullptr},
    {"checkState", Text, &mi_get_checkstate, nullptr},
    {"whatsThis", Text, &mi_get_whatsthis, nullptr},
    {"statusTip", Text, &mi_get_statustip, nullptr},
    {"selected", Bool, &mi_get_selected, nullptr},
    {"collapsed", Bool, &mi_get_collapsed, nullptr},
    {"enabled", Bool, &mi_get_enabled, nullptr},
    {"foregroundColor", Text, &mi_get_foregroundColor, nullptr},
    {"editable", Bool, &mi_get_editable, nullptr},
    {"displayText", Text, &mi_get_displayText, nullptr},
};

Argument typeOf(const Row &row)
{
    switch (row.kind) {
    case Bool: return boolArg();
    case Font: return classArg("QFont", QString(), ObjectAttribute::PointerFlag);
    case Name:
    case Text: break;
    }
    return charArg(QString(), ObjectAttribute::PointerFlag);
}

} // namespace

bool mi_set_text(SharedPtr<Object> object, SharedPtr<Object> value)
{
    const QModelIndex index = retrieveModelIndex(object);
    auto *model = const_cast<QAbstractItemModel *>(index.model());
    if (!model || !value)
        return false;
    return model->setData(index, value->toString(), Qt::EditRole);
}

QModelIndexStaticPropertyDelegate::QModelIndexStaticPropertyDelegate()
    : StaticPropertyDelegate(QStringLiteral("QModelIndex"))
{
}

int QModelIndexStaticPropertyDelegate::numProperties()
{
    return int(std::size(rows));
}

const PropertyDeclaration *QModelIndexStaticPropertyDelegate::propertyDeclaration(int index)
{
    if (index < 0 || index >= numProperties())
        return nullptr;
    const Row &row = rows[index];
    const QString name = QString::fromLatin1(row.name);
    if (row.kind == Name)
        return new PropertyDeclaration(className(), QStringLiteral("int"), name, name, QString(), false, true);
    // What the view draws is worked out on every read.
    const bool stored = row.read != &mi_get_displayText;
    return new PropertyDeclaration(Inspector::self()->type(className()), typeOf(row), name, row.read, row.write,
                                   false, stored);
}

} // namespace QtWrapper
} // namespace Wexel
