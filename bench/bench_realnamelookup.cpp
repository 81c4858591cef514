// Finding an object by its real name: 10 windows of 10 group boxes of 100
// buttons each, offscreen; the last button by {type='QPushButton' name=...}
// and by {type='QPushButton' text=...}, alternating with a bare pass over
// the same tree that finds it with findChildren, inherits and objectName()
// or property("text"). Each run is a fresh child of this program (--child)
// that prints the medians of its pairs; medians of BENCH_RUNS (5) children.
// Goals: a lookup below 10 ms and within 3x its bare pass.

#include "benchutils.h"

#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtwrapper.h"
#include "qtwrapperregistration.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

#include <memory>
#include <vector>

namespace {

// The first three constants multiply to 10 * 10 * 100 = 10000 buttons. Pairs is the number of
// lookup and bare pass pairs that one child process times for each case.
constexpr int Windows = 10;
constexpr int Boxes = 10;
constexpr int Buttons = 100;
constexpr int Pairs = 15;

// Unique across the tree through its three indices; the last button is b_9_9_99. The prefix
// differs from that of buttonText(), so a value searched as a name cannot match a text, or the
// other way round.
QString buttonName(int w, int b, int i)
{
    return QStringLiteral("b_%1_%2_%3").arg(w).arg(b).arg(i);
}

QString buttonText(int w, int b, int i)
{
    return QStringLiteral("t_%1_%2_%3").arg(w).arg(b).arg(i);
}

// The bare pass: every window's buttons, the first whose value fits.
QObject *bareFind(const std::vector<std::unique_ptr<QWidget>> &windows, bool byName, const QString &wanted)
{
    for (const auto &window : windows) {
        // Searches recursively and builds the full list of a window's descendants before the first
        // comparison, so even an early match pays for its whole window.
        const QList<QObject *> all = window->findChildren<QObject *>();
        for (QObject *object : all) {
            // Passes over the group boxes and other helper objects, and spares them the costlier
            // comparison of the value.
            if (!object->inherits("QPushButton"))
                continue;
            if (byName ? object->objectName() == wanted : object->property("text").toString() == wanted)
                return object;
        }
    }
    return nullptr;
}

// Reads nanoseconds and divides, because elapsed() would cut to whole milliseconds: 2500000 ns
// give 2.5.
double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds the tree and prints one line per case: the label, the lookup's median and the bare pass's
// median, which main() parses. Returns 2 without a line for the case when either search yields
// another object than the expected one.
int runChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Wexel::QtWrapper::Application adapter(false);
    // The classes and delegates of the hook's start-up.
    Wexel::QtWrapper::initQtTypes();
    Wexel::QtWrapper::initQtDelegates();
    for (const QMetaObject *meta : { &QObject::staticMetaObject, &QWidget::staticMetaObject,
                                     &QGroupBox::staticMetaObject, &QPushButton::staticMetaObject })
        Wexel::QtClass::wrapClass(meta);

    std::vector<std::unique_ptr<QWidget>> windows;
    for (int w = 0; w < Windows; ++w) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setObjectName(QStringLiteral("window_%1").arg(w));
        for (int b = 0; b < Boxes; ++b) {
            // The window owns its boxes and a box owns its buttons through Qt's parent links, so
            // the unique_ptr of the window is enough to free them all.
            auto *box = new QGroupBox(QStringLiteral("Box %1").arg(b), windows.back().get());
            for (int i = 0; i < Buttons; ++i) {
                auto *button = new QPushButton(buttonText(w, b, i), box);
                button->setObjectName(buttonName(w, b, i));
            }
        }
        windows.back()->show();
    }
    // The last button of the last box in the last window is the worst case for the bare pass,
    // which has to list the descendants of all ten windows to reach it.
    const QString lastName = buttonName(Windows - 1, Boxes - 1, Buttons - 1);
    const QString lastText = buttonText(Windows - 1, Boxes - 1, Buttons - 1);
    // Found by Qt's own search, outside the timing, as a reference that depends on neither of the
    // two searches compared.
    QObject *last = windows.back()->findChild<QPushButton *>(lastName);
    // name is the full real name for the adapter's lookup; wanted is the plain value that
    // bareFind() compares, as object name or as text depending on byName.
    const struct {
        const char *label;
        bool byName;
        QString name;
        QString wanted;
    } cases[] = {
        { "name", true, QStringLiteral("{type='QPushButton' name='%1'}").arg(lastName), lastName },
        { "text", false, QStringLiteral("{type='QPushButton' text='%1'}").arg(lastText), lastText },
    };
    for (const auto &c : cases) {
        QList<double> ours;
        QList<double> bare;
        for (int pair = 0; pair < Pairs; ++pair) {
            QElapsedTimer timer;
            timer.start();
            QObject *found = Wexel::QtWrapper::retrieveQObject(adapter.findObject(c.name));
            ours.append(msSince(timer));
            timer.start();
            QObject *peer = bareFind(windows, c.byName, c.wanted);
            bare.append(msSince(timer));
            // Compares addresses, after both times are taken. A quick search that ends at a
            // similar button, or at none, thus fails the run instead of giving a flattering
            // figure.
            if (found != last || peer != last) {
                std::fprintf(stderr, "%s: found %p, bare %p, expected %p\n", c.label, static_cast<void *>(found),
                             static_cast<void *>(peer), static_cast<void *>(last));
                return 2;
            }
        }
        std::printf("%s %.4f %.4f\n", c.label, Bench::median(ours), Bench::median(bare));
    }
    // Pushes the result lines to the parent's pipe before the widgets and the application are torn
    // down.
    std::fflush(stdout);
    return 0;
}

} // namespace

// Serves as parent and child in one program. The parent starts the children one after another,
// collects their medians and prints the medians of those; one failed child ends it with 1.
int main(int argc, char **argv)
{
    // Has to come before the QCoreApplication below, since the child makes a QApplication and a
    // process may hold one application object at a time.
    if (argc == 2 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = Bench::runsFromEnvironment(5);
    QHash<QString, QList<double>> ours;
    QHash<QString, QList<double>> bare;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child") });
        // The wait ends after five minutes and also fails if the child could not start. The exit
        // status is tested besides the code because a crashed process has no meaningful exit code.
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed (%d): %s\n", run, child.exitCode(),
                         child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            // A result such as "text 0.8000 0.4000" has three fields. The empty piece after the
            // last newline has one and is dropped here, as is other output of a different shape.
            if (fields.size() != 3)
                continue;
            ours[QString::fromLatin1(fields.at(0))].append(fields.at(1).toDouble());
            bare[QString::fromLatin1(fields.at(0))].append(fields.at(2).toDouble());
        }
    }
    // These labels must match the ones runChild() prints, as they are the keys under which the
    // samples were stored.
    for (const char *label : { "name", "text" }) {
        const QString key = QLatin1String(label);
        const double lookup = Bench::median(ours.value(key));
        const double peer = Bench::median(bare.value(key));
        Bench::print(QStringLiteral("realnamelookup_by_%1_ms").arg(key), lookup, "ms");
        Bench::print(QStringLiteral("realnamelookup_by_%1_bare_ms").arg(key), peer, "ms");
        // A ratio of the two overall medians, not a median of the ratios of single pairs.
        Bench::print(QStringLiteral("realnamelookup_by_%1_to_bare").arg(key), lookup / peer, "x");
        // Both limits must hold: 6 ms against 2.5 ms is 2.4x and prints met, 9 ms against 2.5 ms
        // is 3.6x and prints missed. A missed goal is reported in the text and leaves the exit
        // code at 0.
        std::printf("  goal < 10 ms and <= 3x: %s\n", lookup < 10 && lookup / peer <= 3 ? "met" : "missed");
    }
    return 0;
}
