#ifndef TAVLO_SCRIPTENGINE_H
#define TAVLO_SCRIPTENGINE_H

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtQml/QJSEngine>
#include <QtQml/QJSValue>

#include <initializer_list>
#include <utility>

namespace Tavlo {

class GuiProxy;
class AbstractComponentCore;

// The JavaScript engine of installer and component scripts: it publishes the
// script API on its global object, loads a script file into a constructed
// object and calls that object's methods without letting one re-enter itself.
class ScriptEngine : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ScriptEngine)

public:
    explicit ScriptEngine(AbstractComponentCore *core = nullptr);
    ~ScriptEngine() override;

    QJSValue newQObject(QObject *object, bool createProxy = true);
    QJSValue newArray(uint length = 0);
    QJSValue evaluate(const QString &program, const QString &fileName = QString(),
                      int lineNumber = 1);

    void addToGlobalObject(QObject *object);
    void removeFromGlobalObject(QObject *object);

    // The injection sees the argument as arguments[0]; a script text is
    // compiled once per engine, however many files carry it.
    QJSValue loadInContext(const QString &context, const QString &fileName,
                           const QString &scriptInjection = QString(),
                           const QString &argument = QString());
    QJSValue callScriptMethod(const QJSValue &scriptContext, const QString &methodName,
                              const QList<QJSValue> &arguments = QList<QJSValue>());

private Q_SLOTS:
    void setGuiQObject(QObject *guiQObject);

private:
    // A script array object that carries the named integer constants.
    QJSValue constantObject(std::initializer_list<std::pair<const char *, int>> constants);
    QJSValue generateTavloObject();
    QJSValue generateWizardButtonsObject();
    QJSValue generateMessageBoxObject();
    QJSValue generateDesktopServicesObject();
    // The function's result, or what it threw.
    QJSValue call(const QJSValue &function, const QList<QJSValue> &arguments, bool *thrown);

    QJSEngine m_engine;
    QHash<QString, QStringList> m_callstack;
    // Compiled script files by their program text, as indexes into the
    // factory list, which m_factories holds for the engine's programs too.
    QHash<QString, int> m_factoryIndex;
    QList<QJSValue> m_factoryList;
    // The factories whose text has a throw of its own.
    QSet<int> m_throwingFactories;
    QJSValue m_factories;
    GuiProxy *m_guiProxy;
    AbstractComponentCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_SCRIPTENGINE_H
