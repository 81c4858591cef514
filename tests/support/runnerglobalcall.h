#ifndef TAVLO_TESTS_RUNNERGLOBALCALL_H
#define TAVLO_TESTS_RUNNERGLOBALCALL_H

// Calls a global script function the way the runner does: arguments are made
// as objects first, the function is invoked on the global class by its index
// and a failure is read back with "getLastError".
//
//     TestSupport::RunnerGlobalCall runner(seam);
//     const QVariant rect = runner.call("_wexel_screen_geometry_get", {runner.integer(0)});
//     runner.ints(rect, {"x", "y", "width", "height"}) == QList<int>{0, 0, 800, 800}

#include "globalclass.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "methodlist.h"

#include <QtCore/QStringList>

namespace TestSupport {

class RunnerGlobalCall
{
public:
    explicit RunnerGlobalCall(HookTestSeam &seam) : m_seam(seam) {}

    static int idOf(const QVariant &wire) { return wire.toString().section(QLatin1Char(','), 0, 0).toInt(); }

    QVariant reply(const QString &name, const Wexel::ArgumentList &arguments = {})
    {
        const Wexel::FunctionCallResult<Wexel::ArgumentList> answer = m_seam.call(name, arguments);
        return answer.isError() || answer.value().isEmpty() ? QVariant(QStringLiteral("<no reply>"))
                                                            : answer.value().first();
    }

    int integer(int value) { return idOf(reply(QStringLiteral("createPrimitive"), {QStringLiteral("int"), value})); }
    int object(const Wexel::SharedPtr<Wexel::Object> &object) { return idOf(m_seam.hook()->objectToVariant(object)); }

    // The overload whose argument count fits and, with firstClass, whose
    // first argument is of that class; the reply's object in wire form.
    QVariant call(const QString &name, const QList<int> &argumentIds = {}, const QString &firstClass = {})
    {
        const Wexel::Class *global = Wexel::Inspector::self()->globalClass();
        int index = -1;
        for (const Wexel::Method *method : global->methods(name)) {
            const Wexel::Signature &signature = method->signature();
            const bool fits = signature.size() == argumentIds.size()
                && (firstClass.isEmpty()
                    || (signature.size() > 0 && signature.first().type()
                        && signature.first().type()->className() == firstClass));
            if (fits && index < 0)
                index = method->id();
        }
        Wexel::ArgumentList arguments{-global->classId(), index};
        for (int id : argumentIds)
            arguments << id;
        return reply(QStringLiteral("invoke"), arguments);
    }

    QString lastError() { return reply(QStringLiteral("getLastError")).toString(); }

    QList<int> ints(const QVariant &wire, const QStringList &properties)
    {
        QList<int> values;
        const Wexel::SharedPtr<Wexel::Object> object = m_seam.hook()->objectById(idOf(wire));
        for (const QString &name : properties) {
            const Wexel::Property *property = object ? object->type()->property(name) : nullptr;
            const Wexel::SharedPtr<Wexel::Object> value = property ? property->get(object) : Wexel::SharedPtr<Wexel::Object>();
            values << (value ? value->toInteger() : -999);
        }
        return values;
    }

private:
    HookTestSeam &m_seam;
};

} // namespace TestSupport

#endif // TAVLO_TESTS_RUNNERGLOBALCALL_H
