#ifndef TAVLO_PACKAGEMANAGERGUI_P_H
#define TAVLO_PACKAGEMANAGERGUI_P_H

#include "packagemanagergui.h"

#include <QtCore/QHash>
#include <QtQml/QJSValue>

namespace Tavlo {

class PackageManagerGui::Private
{
public:
    explicit Private(PackageManagerGui *wizard)
        : q(wizard)
    {
        static const char *const names[] = {
            "QWizard::BackButton", "QWizard::NextButton", "QWizard::CommitButton",
            "QWizard::FinishButton", "QWizard::CancelButton", "QWizard::HelpButton",
            "QWizard::CustomButton1", "QWizard::CustomButton2", "QWizard::CustomButton3",
            "QWizard::Stretch",
        };
        for (int id = 0; id < int(sizeof(names) / sizeof(names[0])); ++id)
            m_wizardButtonTypes.insert(id, QLatin1String(names[id]));
    }

    // For log lines only.
    QString buttonType(int wizardButton) const
    {
        return m_wizardButtonTypes.value(wizardButton, QLatin1String("unknown button"));
    }

    // Widgets of components shown on pages go back to their components
    // before the pages are destroyed.
    void releaseComponentWidgets();

    PackageManagerGui *q;
    int m_currentId = -1;
    bool m_modified = false;
    bool m_autoSwitchPage = true;
    bool m_showSettingsButton = false;
    bool m_silent = false;
    QHash<int, QWizardPage *> m_defaultPages;
    QHash<int, QString> m_defaultButtonText;
    QJSValue m_controlScriptContext;
    // Callbacks under way, nested ones included.
    int m_controlScriptDepth = 0;
    QHash<int, QString> m_wizardButtonTypes;
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERGUI_P_H
