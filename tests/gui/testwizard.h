#ifndef TESTWIZARD_H
#define TESTWIZARD_H

#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpage.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QListWidget>

// A wizard the way the application's subclasses make one, and pages that
// note their hooks, for the tests of the wizard and its pages.
namespace TestWizard {

class Gui : public Tavlo::PackageManagerGui
{
    Q_OBJECT

public:
    using PackageManagerGui::PackageManagerGui;
    ~Gui() override = default;
};

class Page : public Tavlo::PackageManagerPage
{
    Q_OBJECT

public:
    explicit Page(Tavlo::PackageManagerCore *core, const QString &name = QString(),
                  QStringList *log = nullptr)
        : PackageManagerPage(core)
        , m_log(log)
    {
        setObjectName(name);
        if (m_log) {
            connect(this, &PackageManagerPage::entered, this, [this] { note(QStringLiteral("entered")); });
            connect(this, &PackageManagerPage::left, this, [this] { note(QStringLiteral("left")); });
        }
    }

    void entering() override { note(QStringLiteral("entering")); }
    void leaving() override { note(QStringLiteral("leaving")); }
    bool isInterruptible() const override { return m_interruptible; }
    void setInterruptible(bool interruptible) { m_interruptible = interruptible; }

    void note(const QString &what)
    {
        if (m_log)
            m_log->append(objectName() + QLatin1Char(' ') + what);
    }

private:
    QStringList *m_log;
    bool m_interruptible = false;
};

// Replaces the core's configuration by one with the given elements, written
// into the directory.
inline void configure(Tavlo::PackageManagerCore *core, const QString &directory,
                      const QString &elements)
{
    const QString path = QDir(directory).filePath(QStringLiteral("config.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("<?xml version=\"1.0\"?>\n<Installer><Name>Sample SDK</Name><Version>1.0.0</Version>"
               "<Title>Sample SDK</Title>");
    file.write(elements.toUtf8());
    file.write("</Installer>\n");
    file.close();
    core->settings() = Tavlo::Settings::fromFileAndPrefix(path, directory, Tavlo::Settings::Relaxed);
    // The installer values were read from the first configuration.
    core->setValue(QStringLiteral("Title"), QStringLiteral("Sample SDK"));
}

// The page list's texts, the current (bold) one marked with a star, and
// whether the others are greyed.
inline QStringList pageList(const Tavlo::PackageManagerGui *gui, bool *othersDisabled = nullptr)
{
    QStringList texts;
    if (othersDisabled)
        *othersDisabled = true;
    const auto *list = gui->findChild<QListWidget *>(QStringLiteral("PageListWidget"));
    if (!list)
        return texts;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        const bool bold = item->font().weight() == QFont::Bold;
        texts.append(bold ? QLatin1Char('*') + item->text() : item->text());
        if (!bold && othersDisabled && item->flags().testFlag(Qt::ItemIsEnabled))
            *othersDisabled = false;
    }
    return texts;
}

} // namespace TestWizard

#endif // TESTWIZARD_H
