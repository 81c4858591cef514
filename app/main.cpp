#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("installer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVLO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Online installer and maintenance tool."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    parser.showHelp(0);
}
