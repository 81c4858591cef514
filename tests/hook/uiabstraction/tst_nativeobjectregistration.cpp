#include "hooktestseam.h"
#include "inspector.h"
#include "nativeobjectclass.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
// A type in a path of its own whose property names a second object type.
class PathType : public NativeObjectType
{
public:
    PathType(const char *name, PathType *member = nullptr) : m_name(name), m_member(member) {}
    std::vector<IString> nameSpace() const override { return {IString("vendor"), IString("ui")}; }
    IString name() const override { return m_name; }
    std::vector<PropertyDeclaration> properties() const override
    {
        if (!m_member)
            return {};
        return {{IString("part"), m_member, false, false}};
    }
    std::vector<MethodDeclaration> methods() const override { return {}; }
    NativeObject *getProperty(const IString &, NativeObject *, Error &) override { return nullptr; }
    void setProperty(const IString &, NativeObject *, NativeObject *, Error &) override {}
    NativeObject *invoke(int, NativeObject *, const std::vector<NativeObject *> &, Error &) override
    {
        return nullptr;
    }

private:
    IString m_name;
    PathType *m_member;
};
}

class tst_NativeObjectRegistration : public QObject
{
    Q_OBJECT

private slots:
    void announcedToTheRunner();
};

void tst_NativeObjectRegistration::announcedToTheRunner()
{
    TestSupport::HookTestSeam seam;
    // The runner has the classes of the start.
    seam.call(QStringLiteral("allClasses"));
    seam.clearMessages();

    static PathType part("Part");
    static PathType panel("Panel", &part);
    QVERIFY(NativeObjectClass::instanceFor(&panel, nullptr));
    // Native, vendor and ui are new; both classes go out in one batch.
    QCOMPARE(seam.messagesNamed(QStringLiteral("registerNamespace")).size(), 3);
    QCOMPARE(seam.messagesNamed(QStringLiteral("registerClasses")).size(), 1);

    seam.clearMessages();
    static PathType more("More");
    QVERIFY(NativeObjectClass::instanceFor(&more, nullptr));
    QVERIFY(NativeObjectClass::instanceFor(&panel, nullptr));
    QCOMPARE(seam.messagesNamed(QStringLiteral("registerNamespace")).size(), 0);
    QCOMPARE(seam.messagesNamed(QStringLiteral("registerClasses")).size(), 1);
}

QTEST_GUILESS_MAIN(tst_NativeObjectRegistration)
#include "tst_nativeobjectregistration.moc"
