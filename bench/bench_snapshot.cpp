// Snapshots of a root with 50 group boxes of 99 buttons each (5,001
// widgets), offscreen, screenshots left out, "enabled" and "text" kept:
// (a) without names, against a bare walk over the widgets' children that
// writes the same layout with a QDataStream at version 12; (b) with
// hierarchical names, against the bare walk also writing "parent.child"
// names. Cases alternate; medians of 9 runs.

#include "dumpfilter.h"
#include "hooktestseam.h"
#include "objectsnapshot.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "wrapperlog.h"

#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QIODevice>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int Boxes = 50;
constexpr int Buttons = 99;
constexpr int Runs = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QStringList superTypesOf(const QMetaObject *meta)
{
    QStringList names;
    for (const QMetaObject *m = meta->superClass(); m; m = m->superClass())
        names << QString::fromLatin1(m->className());
    return names;
}

// The element layout, written straight from the widgets.
void bareWrite(QDataStream &out, QWidget *widget, quint64 *counter, bool names, const QString &parentName)
{
    const QString name = parentName.isEmpty() ? widget->objectName() : parentName + '.' + widget->objectName();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    QHash<QString, QString> properties{{QStringLiteral("enabled"), widget->isEnabled() ? "true" : "false"}};
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        properties.insert(QStringLiteral("text"), button->text());
    out << QString::number((*counter)++, 16).rightJustified(8, QLatin1Char('0')) << QString()
        << QString::fromLatin1(widget->metaObject()->className()) << QString() << QString()
        << superTypesOf(widget->metaObject()) << false << false << false << QString()
        << QRect(origin, widget->size()) << false << QImage() << (names ? name : QString()) << QString()
        << properties << QHash<QString, QString>() << qint32(0);
    QList<QWidget *> children;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            children << static_cast<QWidget *>(child);
    }
    out << qint32(children.size());
    for (QWidget *child : children)
        bareWrite(out, child, counter, names, name);
}

QByteArray bareSnapshot(QWidget *root, bool names)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_6);
    quint64 counter = 1;
    out << qint32(1);
    bareWrite(out, root, &counter, names, QString());
    return bytes;
}

QByteArray filterText(bool names)
{
    QByteArray rules = "<screenshot exclude=\"true\"/><screenshotIfRoot exclude=\"true\"/><properties>"
                       "<property name=\"enabled\"/><property name=\"text\"/></properties>";
    if (!names)
        rules += "<realname exclude=\"true\"/><symbolicname exclude=\"true\"/>";
    return "<objectdump wrapper=\"Qt\"><element type=\"*\">" + rules + "</element></objectdump>";
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Wexel::QtWrapper::Application adapter(false);
    const std::unique_ptr<Wexel::WrapperLog> log(Wexel::WrapperLog::createWrapperLog(std::string()));
    adapter.qtwrapperinit(log.get());
    TestSupport::HookTestSeam seam(&adapter);
    seam.setNamingScheme(1);

    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    root.setGeometry(0, 0, 1000, 1000);
    for (int b = 0; b < Boxes; ++b) {
        auto *box = new QGroupBox(QStringLiteral("Box %1").arg(b), &root);
        box->setObjectName(QStringLiteral("box%1").arg(b));
        box->setGeometry(0, b * 20, 1000, 20);
        for (int i = 0; i < Buttons; ++i) {
            auto *button = new QPushButton(QStringLiteral("Button %1").arg(i), box);
            button->setObjectName(QStringLiteral("button%1").arg(i));
            button->setGeometry(i * 10, 0, 10, 20);
        }
    }
    root.show();
    application.processEvents();

    Wexel::DumpFilter withoutNames;
    Wexel::DumpFilter withNames;
    QString error;
    if (!Wexel::parseDumpFilter(filterText(false), &withoutNames, &error)
        || !Wexel::parseDumpFilter(filterText(true), &withNames, &error)) {
        std::fprintf(stderr, "filter: %s\n", qPrintable(error));
        return 1;
    }
    const Wexel::SharedPtr<Wexel::Object> object = Wexel::QtWrapper::wrapAndRegisterQObject(&root);

    std::vector<double> bareA, writerA, bareB, writerB;
    qsizetype bytesBare = 0, bytesA = 0, bytesB = 0, bytesBareB = 0;
    const auto timed = [](const auto &run, qsizetype *size) {
        QElapsedTimer timer;
        timer.start();
        *size = run().size();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (int run = 0; run < Runs; ++run) {
        bareA.push_back(timed([&] { return bareSnapshot(&root, false); }, &bytesBare));
        writerA.push_back(timed([&] {
            return Wexel::dumpObjectTreeToByteArray(object, {{"Qt", &withoutNames}}, &error);
        }, &bytesA));
        bareB.push_back(timed([&] { return bareSnapshot(&root, true); }, &bytesBareB));
        writerB.push_back(timed([&] {
            return Wexel::dumpObjectTreeToByteArray(object, {{"Qt", &withNames}}, &error);
        }, &bytesB));
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "snapshot: %s\n", qPrintable(error));
        return 1;
    }
    const double a = median(writerA) / median(bareA);
    const double b = median(writerB) / median(bareB);
    std::printf("bare walk, no names: %.2f ms (%lld bytes)\n", median(bareA), static_cast<long long>(bytesBare));
    std::printf("snapshot, no names: %.2f ms (%lld bytes)\n", median(writerA), static_cast<long long>(bytesA));
    std::printf("bare walk, names: %.2f ms (%lld bytes)\n", median(bareB), static_cast<long long>(bytesBareB));
    std::printf("snapshot, names: %.2f ms (%lld bytes)\n", median(writerB), static_cast<long long>(bytesB));
    std::printf("ratio without names: %.2f x (goal <= 3)\n", a);
    std::printf("ratio with names: %.2f x (goal <= 5)\n", b);
    return 0;
}
