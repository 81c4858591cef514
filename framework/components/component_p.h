#ifndef TAVLO_COMPONENT_P_H
#define TAVLO_COMPONENT_P_H

#include "componentvalues.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtQml/QJSValue>
#include <QtWidgets/QWidget>

#include <utility>

namespace LumoUpdater {
class UpdateOperation;
}

namespace Tavlo {

class Component;
class AbstractComponentCore;
class ScriptEngine;

// The record behind every component; the operations on it live with the
// component.
class ComponentPrivate
{
    Q_DISABLE_COPY(ComponentPrivate)

public:
    ComponentPrivate(AbstractComponentCore *core, Component *qq);
    ~ComponentPrivate();

    // The core's component script engine; null without a core.
    ScriptEngine *scriptEngine() const;
    // Reads the licence texts not read yet. A file that cannot be opened
    // stays unread, its text is the error; returns the first error.
    QString readLicenseTexts();

    Component *const q;
    AbstractComponentCore *m_core;
    Component *m_parentComponent = nullptr;
    QList<LumoUpdater::UpdateOperation *> m_operations;
    LumoUpdater::UpdateOperation *m_licenseOperation = nullptr;
    LumoUpdater::UpdateOperation *m_minimumProgressOperation = nullptr;

    int m_installed = 0;
    bool m_installationPerformed = false;
    bool m_operationsCreated = false;
    bool m_autoCreateOperations = true;
    bool m_operationsCreatedSuccessfully = true;
    bool m_updateIsAvailable = false;
    bool m_treeNameMoveChildren = false;
    // The number of the SortingPriority value: siblings are ordered by it
    // at every insertion, and reading it from the values costs a scan.
    int m_sortingPriority = 0;
    // The DisplayName value, which orders siblings after the priority: kept
    // beside it, so that a comparison reads no table of values.
    QString m_displayName;

    QString m_componentName;
    QUrl m_repositoryUrl;
    QString m_localTempPath;
    QJSValue m_scriptContext;
    QJSValue m_postLoadScriptContext;
    ComponentValues m_vars;
    QList<Component *> m_childComponents;
    QList<Component *> m_allChildComponents;
    QStringList m_downloadableArchives;
    QString m_downloadableArchivesVariable;
    QStringList m_stopProcessForUpdateRequests;
    QHash<QString, QPointer<QWidget>> m_userInterfaces;
    QHash<QString, QVariant> m_scriptHash;
    // A map: a component has one licence or two, and a hash's first insert
    // allocates room for dozens.
    QMap<QString, QVariantMap> m_licenses;
    // The files of the licences whose text is not read yet, by licence name:
    // of thousands of components only those to install show theirs.
    QMap<QString, QString> m_unreadLicenses;
    QList<std::pair<QString, bool>> m_pathsForUninstallation;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENT_P_H
