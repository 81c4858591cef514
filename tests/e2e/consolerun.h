#ifndef TAVLO_CONSOLERUN_H
#define TAVLO_CONSOLERUN_H

#include <QtCore/QByteArray>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Runs a program the way a user at a terminal does: its standard input is a
// pseudo terminal, and each answer is typed there once one more prompt has
// appeared in its output. A null answer, and every prompt beyond the
// answers, ends the input instead (Ctrl-D).
class ConsoleRun
{
public:
    QString program;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList answers;
    QStringList prompts = { QStringLiteral("Username: "), QStringLiteral("Password: ") };

    // False when the program could not be started or did not end in time.
    bool run(int timeoutMs = 120000);

    int exitCode = -1;
    QString output;     // standard output and error, merged
    QByteArray echoed;  // what the terminal echoed of the typed answers
    QString failure;    // why run() returned false
    int promptCount() const;
    // The end of the output, short enough for a test's failure message.
    QString report() const { return failure + QLatin1Char('\n') + output.right(900); }
};

#endif // TAVLO_CONSOLERUN_H
