#ifndef TAVLO_HOOKSCRIPTCLIENT_H
#define TAVLO_HOOKSCRIPTCLIENT_H

#include "runnerstandin.h"
#include "samplesite.h"

#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

// What a runner keeps of a class record: its id, its super class and its
// own members with their argument classes.
struct HookClassRecord
{
    struct Member
    {
        QString name;
        int index = -1;
        bool isStatic = false;
        QStringList arguments;
        // A method's result class.
        QString result;
    };
    int id = -1;
    QString super;
    QList<Member> constructors;
    QList<Member> methods;
    QHash<QString, int> properties;
    QHash<QString, QStringList> enums;
};

// The records of "allClasses", laid out as the hook writes them.
QHash<QString, HookClassRecord> readHookClassRecords(const QByteArray &bytes);

// An object the hook holds: its id and its class.
struct HookValue
{
    int id = 0;
    QString cls;
};

// The sample installer started as a user starts it with --wexel-port and a
// runner stand-in attached that drives it through short scripts: statements
// separated by ';', each "name=value", "wait(ms)", "release(name)" or a value.
// value := int | 'text' | name | null:Class | void | Class:'text'
//          | Class(args) | find:{descriptor} | value.method(args) | Class.method(args)
//          | value.#index(args)
// A method or constructor is the first of its name and arity whose argument
// classes the values have, converting text to QString or QByteArray and int
// to int64 only when none has them exactly.
class HookScriptClient
{
public:
    HookScriptClient();
    ~HookScriptClient();

    bool start(QString *why);
    void stop();
    bool isRunning() const;
    // Still running and still answering.
    bool answers();
    // Everything the installer wrote so far.
    QByteArray output();
    // Empty while the installer runs, answers and its sanitizers reported
    // nothing since the last look; else its latest output.
    QString harm();
    // Starts the installer anew when it went down.
    bool restartIfDown(QString *why);

    // The last value; an empty one with error() set when a step failed.
    HookValue run(const QString &script);
    QString error() const { return m_error; }
    // The hook's last error, which reading clears.
    QString hookError();
    QString text(const HookValue &value);
    HookValue construct(const QString &cls, int index, const QList<HookValue> &arguments);
    HookValue invoke(const HookValue &self, const QString &cls, int index, const QList<HookValue> &arguments);
    // The first method of the name that fits, by its class or, without a
    // target, as a static one; error() says why when none fits or it gave
    // nothing.
    HookValue invoke(const HookValue &self, const QString &cls, const QString &method,
                     const QList<HookValue> &arguments);
    void release(const HookValue &value);
    const QHash<QString, HookClassRecord> &classes() const { return m_classes; }
    // The class of the free functions, whatever its namespace calls it.
    QString globalClass() const;
    // The index of the class's or a super class's property; -1 without one.
    int propertyIndex(const QString &cls, const QString &name) const;
    // The first value of the hook's answer to a call.
    QVariant reply(const QString &name, const Wexel::ArgumentList &arguments);
    // An object as the hook's answer names it: "id,classId".
    HookValue wire(const QVariant &reply);

private:
    void readClasses();
    HookValue parse(const QString &text, int *at, bool chain = true);
    QList<HookValue> parseArguments(const QString &text, int *at);
    HookValue constructFitting(const QString &cls, const QList<HookValue> &arguments);

    SampleSite m_site;
    QTemporaryDir m_dir;
    QProcess m_installer;
    QByteArray m_output;
    int m_outputLooked = 0;
    std::unique_ptr<RunnerStandInThread> m_runner;
    QHash<QString, HookClassRecord> m_classes;
    QHash<int, QString> m_names;
    QHash<QString, HookValue> m_variables;
    QString m_error;
};

#endif // TAVLO_HOOKSCRIPTCLIENT_H
