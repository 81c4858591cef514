#include "dynamicinstallerpage.h"

#include "globals.h"
#include "packagemanagercore.h"
#include "scriptengine.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QPixmap>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

namespace {

const char scAccessorProgram[] = "Object.defineProperty(%1, \"%2\", {get : function() { return "
                                 "Dynamic%1.%2; },set: function(val) { Dynamic%1.%2 = val; }});";

// The widget's name comes from a repository's form and becomes program
// text: only plain identifiers get that far.
bool isScriptIdentifier(const QString &name)
{
    static const QRegularExpression identifier(
        QRegularExpression::anchoredPattern(QLatin1String("[A-Za-z_$][A-Za-z0-9_$]*")));
    return identifier.match(name).hasMatch();
}

} // namespace

DynamicInstallerPage::DynamicInstallerPage(QWidget *widget, PackageManagerCore *core)
    : PackageManagerPage(core)
    , m_widget(widget)
{
    setObjectName(QLatin1String("Dynamic") + widget->objectName());
    setPixmap(QWizard::WatermarkPixmap, QPixmap());

    setColoredSubTitle(QLatin1String(" "));
    setColoredTitle(widget->windowTitle());

    m_widget->setProperty("complete", true);
    m_widget->setProperty("final", false);
    m_widget->setProperty("commit", false);
    m_widget->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);

    addPageAndProperties(core->controlScriptEngine());
    addPageAndProperties(core->componentScriptEngine());
}

DynamicInstallerPage::~DynamicInstallerPage()
{
    releaseWidget();
}

void DynamicInstallerPage::releaseWidget()
{
    if (!m_widget)
        return;
    m_widget->removeEventFilter(this);
    if (m_widget->parent() == this)
        m_widget->setParent(nullptr);
}

bool DynamicInstallerPage::isFinal() const
{
    return m_widget && m_widget->property("final").toBool();
}

void DynamicInstallerPage::setFinal(bool final)
{
    if (m_widget && isFinal() != final)
        m_widget->setProperty("final", final);
}

bool DynamicInstallerPage::isCommit() const
{
    return m_widget && m_widget->property("commit").toBool();
}

void DynamicInstallerPage::setCommit(bool commit)
{
    if (m_widget && isCommit() != commit)
        m_widget->setProperty("commit", commit);
}

bool DynamicInstallerPage::isComplete() const
{
    return m_widget && m_widget->property("complete").toBool();
}

void DynamicInstallerPage::setComplete(bool complete)
{
    if (m_widget && isComplete() != complete)
        m_widget->setProperty("complete", complete);
}

void DynamicInstallerPage::addPageAndProperties(ScriptEngine *engine)
{
    engine->addToGlobalObject(this);
    engine->addToGlobalObject(m_widget);

    const QString name = m_widget ? m_widget->objectName() : QString();
    if (!isScriptIdentifier(name)) {
        if (!name.isEmpty()) {
            qCWarning(lcInstallerInstallLog).noquote()
                << "The widget" << name << "of a custom page gets no script accessors:"
                << "its name is no script identifier.";
        }
        return;
    }
    for (const char *property : { "final", "commit", "complete" }) {
        engine->evaluate(QString::fromLatin1(scAccessorProgram)
                             .arg(name, QLatin1String(property)), QString(), 1);
    }
}

bool DynamicInstallerPage::eventFilter(QObject *object, QEvent *event)
{
    if (object != m_widget)
        return false;
    if (event->type() == QEvent::WindowTitleChange) {
        setColoredTitle(m_widget->windowTitle());
    } else if (event->type() == QEvent::DynamicPropertyChange) {
        emit completeChanged();
        if (isFinalPage() != isFinal())
            setFinalPage(isFinal());
        if (QWizardPage::isCommitPage() != isCommit())
            setCommitPage(isCommit());
    }
    return false;
}

} // namespace Tavlo
