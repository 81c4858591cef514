#include "qtpatchoperation.h"

#include "extractarchiveoperation.h"
#include "globals.h"
#include "abstractpackagemanager.h"
#include "qtpatch.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#ifndef TAVLO_BUG_TRACKER_URL
#define TAVLO_BUG_TRACKER_URL "https://bugs.tavlo.example"
#endif

namespace Tavlo {

namespace {

const QString scQmakeOutputInstallerKey = QStringLiteral("QmakeOutputInstallerKey=");
const QString scOldQtPath = QStringLiteral("oldQtPath=");
const QString scFileName = QStringLiteral("fileName=");

constexpr int MaximumPathBytes = 255;

QString bugTrackerUrl()
{
    return QStringLiteral(TAVLO_BUG_TRACKER_URL);
}

// The first argument that holds the prefix (in any case), or an empty text.
QString firstWithPrefix(const QStringList &args, const QString &prefix)
{
    for (const QString &argument : args) {
        if (argument.contains(prefix, Qt::CaseInsensitive))
            return argument;
    }
    return QString();
}

struct PatchField
{
    const char *qmakeKey;
    const char *field;
    const char *suffix;   // appended to the new path
};

// The value of each field is the new path followed by the suffix.
const PatchField scPatchFields[] = {
    { "QT_INSTALL_PREFIX", "qt_prfxpath=", "" },
    { "QT_INSTALL_PREFIX", "qt_epfxpath=", "" },
    { "QT_INSTALL_ARCHDATA", "qt_adatpath=", "" },
    { "QT_INSTALL_DOCS", "qt_docspath=", "/doc" },
    { "QT_INSTALL_HEADERS", "qt_hdrspath=", "/include" },
    { "QT_INSTALL_LIBS", "qt_libspath=", "/lib" },
    { "QT_INSTALL_LIBEXECS", "qt_lbexpath=", "/libexec" },
    { "QT_INSTALL_BINS", "qt_binspath=", "/bin" },
    { "QT_INSTALL_PLUGINS", "qt_plugpath=", "/plugins" },
    { "QT_INSTALL_IMPORTS", "qt_impspath=", "/imports" },
    { "QT_INSTALL_QML", "qt_qml2path=", "/qml" },
    { "QT_INSTALL_DATA", "qt_datapath=", "/" },
    { "QT_INSTALL_TRANSLATIONS", "qt_trnspath=", "/translations" },
    { "QT_INSTALL_EXAMPLES", "qt_xmplpath=", "/examples" },
    { "QT_INSTALL_DEMOS", "qt_demopath=", "/demos" },
    { "QT_INSTALL_TESTS", "qt_tstspath=", "/tests" },
    { "QT_HOST_PREFIX", "qt_hpfxpath=", "" },
    { "QT_HOST_BINS", "qt_hbinpath=", "/bin" },
    { "QT_HOST_DATA", "qt_hdatpath=", "" },
    { "QT_HOST_LIBS", "qt_hlibpath=", "/lib" },
};

} // namespace

QHash<QByteArray, QByteArray> generatePatchValueHash(const QByteArray &newPath,
                                                     const QHash<QString, QByteArray> &qmakeValues,
                                                     const QString &type)
{
    QHash<QByteArray, QByteArray> pairs;
    for (const PatchField &row : scPatchFields) {
        const auto value = qmakeValues.constFind(QLatin1String(row.qmakeKey));
        // A bare "field=" would match that field whatever old value it holds.
        if (value == qmakeValues.cend() || value->isEmpty())
            continue;
        const QByteArray field(row.field);
        QByteArray suffix(row.suffix);
        if (field == "qt_lbexpath=" && type == QLatin1String("windows"))
            suffix = "/bin";
        pairs.insert(field + *value, field + newPath + suffix);
    }
    return pairs;
}

QtPatchOperation::QtPatchOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("QtPatch"));
}

QtPatchOperation::~QtPatchOperation() = default;

void QtPatchOperation::backup()
{
}

bool QtPatchOperation::performOperation()
{
    const int count = arguments().count();
    if (count < 2 || count > 6) {
        setError(InvalidArguments, QCoreApplication::translate("UpdateOperation",
            "Invalid arguments in %0: %1 arguments given, %2 expected%3.")
            .arg(name(), QString::number(count), QStringLiteral("3 to 6"), QString()));
        return false;
    }

    m_core = dynamic_cast<AbstractPackageManager *>(
        value(QStringLiteral("installer")).value<QObject *>());
    if (!m_core) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "Needed installer object in \"%1\" operation is empty.").arg(name()));
        return false;
    }

    if (!initializeFileList())
        return false;

    QStringList args = arguments();
    QString qmakeOutputInstallerKey;
    QString type;
    if (!initializeQmakeOutputInstallerKey(qmakeOutputInstallerKey, type, args))
        return false;

    const QString newDir = QDir::toNativeSeparators(args.at(1));
    const QByteArray newPath = newDir.toUtf8();
    const QString qmakePath = newDir + QLatin1String("/bin/qmake");

    QHash<QString, QByteArray> qmakeValues;
    if (!initializeQmakeValueHash(qmakeValues, qmakeOutputInstallerKey, qmakePath))
        return false;

    QByteArray oldPath;
    initializeOldQtPath(oldPath, args, qmakeValues);

    if (newPath.size() > MaximumPathBytes) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "Qt patch error: new Qt dir(%1)\nneeds to be less than 255 characters.").arg(newDir));
        return false;
    }

    QFile patchList(filesToPatchFile(type, args));
    if (!patchList.open(QIODevice::ReadOnly)) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "Qt patch error: Can not open %1.(%2)").arg(patchList.fileName(), patchList.errorString()));
        return false;
    }

    QStringList patterns;
    QStringList binaries;
    QStringList textFiles;
    getFilesToPatch(oldPath.isEmpty(), patchList, patterns, binaries, textFiles);
    patchList.close();

    QString prefix = QString::fromLocal8Bit(newPath);
    if (!prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('\\')))
        prefix += QLatin1Char('/');

    if (!patchBinaryFiles(binaries, prefix, newPath, qmakeValues, type))
        return false;

    patchTextFiles(newDir, oldPath, patterns, textFiles, prefix);

    if (oldPath.isEmpty()) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "The installer was not able to get the unpatched path from \n%1. Maybe it is broken "
            "or removed.\nIt tried to patch the Qt binaries, but all other files in Qt are "
            "unpatched.\nThis could result in a broken Qt version.\nSometimes it helps to restart "
            "the installer with a switched off antivirus software.")
            .arg(QDir::toNativeSeparators(qmakePath)));
        return false;
    }
    return true;
}

bool QtPatchOperation::undoOperation()
{
    return true;
}

bool QtPatchOperation::testOperation()
{
    return true;
}

bool QtPatchOperation::initializeFileList()
{
    const QString componentName = value(QStringLiteral("component")).toString();
    if (componentName.isEmpty()) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "Qt patch error: Component name cannot be empty."));
        return false;
    }
    const OperationOwner *component = m_core->componentByName(componentName);
    if (!component) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "Qt patch error: Cannot find component \"%1\".").arg(componentName));
        return false;
    }

    const QList<UpdateOperation *> operations
        = component->operations(UpdateOperation::Unpack | UpdateOperation::Install);
    QString targetDir = m_core->value(QStringLiteral("TargetDir"));
    for (UpdateOperation *operation : operations) {
        if (operation->name() != QLatin1String("Extract"))
            continue;
        auto *extract = dynamic_cast<ExtractArchiveOperation *>(operation);
        QStringList files;
        if (extract && extract->readDataFileContents(targetDir, &files))
            addFilesToPatch(files);
    }
    return true;
}

void QtPatchOperation::addFilesToPatch(const QStringList &files)
{
    m_filesToPatch.append(files);
}

bool QtPatchOperation::initializeQmakeOutputInstallerKey(QString &key, QString &type,
                                                         QStringList &args)
{
    const QString found = firstWithPrefix(args, scQmakeOutputInstallerKey);
    if (!found.isEmpty()) {
        key = QString(found).remove(scQmakeOutputInstallerKey, Qt::CaseInsensitive);
        args.removeAll(found);
    }
    // Named arguments may stand anywhere; what is left must hold the type
    // and the new directory.
    if (args.count() < 2) {
        setError(InvalidArguments, QCoreApplication::translate("UpdateOperation",
            "Invalid arguments in %0: %1 arguments given, %2 expected%3.")
            .arg(name(), QString::number(args.count()), QStringLiteral("3 to 6"), QString()));
        return false;
    }

    type = args.first();
    if (!type.contains(QLatin1String("linux"), Qt::CaseInsensitive)
        && !type.contains(QLatin1String("windows"), Qt::CaseInsensitive)
        && !type.contains(QLatin1String("mac"), Qt::CaseInsensitive)) {
        setError(InvalidArguments, QCoreApplication::translate("UpdateOperation",
            "First argument should be 'linux', 'mac' or 'windows'. No other type is supported "
            "at this time."));
        return false;
    }

    if (!found.isEmpty() && m_core->value(key).isEmpty()) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "Could not find the required QmakeOutputInstallerKey(%1) value on the installer "
            "object. The ConsumeOutput operation on the valid qmake needs to be called first.")
            .arg(key));
        return false;
    }
    return true;
}

bool QtPatchOperation::initializeQmakeValueHash(QHash<QString, QByteArray> &values,
                                                const QString &key, const QString &qmakePath)
{
    const QString stored = key.isEmpty() ? QString() : m_core->value(key);
    if (!stored.isEmpty()) {
        values = QtPatch::readQmakeOutput(stored.toLatin1());
        return true;
    }

    if (!QFile::exists(qmakePath)) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "QMake from the current Qt version \n(%1) doesn't exist. Please file a bugreport "
            "with this dialog at %2.").arg(QDir::toNativeSeparators(qmakePath), bugTrackerUrl()));
        return false;
    }

    QByteArray output;
    values = QtPatch::qmakeValues(qmakePath, &output);
    if (values.isEmpty()) {
        setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
            "The output of \n%1 -query\nis not parseable. Please file a bugreport with this "
            "dialog at URL %2.\noutput: \"%3\"")
            .arg(QDir::toNativeSeparators(qmakePath), bugTrackerUrl(), QString::fromUtf8(output)));
        return false;
    }
    return true;
}

void QtPatchOperation::initializeOldQtPath(QByteArray &oldPath, QStringList &args,
                                           const QHash<QString, QByteArray> &values)
{
    const QString found = firstWithPrefix(args, scOldQtPath);
    if (!found.isEmpty()) {
        oldPath = QString(found).remove(scOldQtPath).toUtf8();
        args.removeAll(found);
        return;
    }
    oldPath = values.value(QStringLiteral("QT_INSTALL_PREFIX"));
}

QString QtPatchOperation::filesToPatchFile(const QString &type, const QStringList &args) const
{
    const QString found = firstWithPrefix(args, scFileName);
    QString result;
    if (!found.isEmpty()) {
        result = QString(found).remove(scFileName);
    } else {
        if (type == QLatin1String("windows"))
            result = QStringLiteral(":/files-to-patch-windows");
        else if (type == QLatin1String("linux"))
            result = QStringLiteral(":/files-to-patch-linux");
        else if (type == QLatin1String("mac"))
            result = QStringLiteral(":/files-to-patch-macx");
        const QString variant = args.count() >= 3 ? args.at(2).toLower() : QString();
        if (!variant.isEmpty())
            result += QLatin1Char('-') + variant;
    }
    qCDebug(lcDeveloperBuild) << "Using patch file: " << result;
    return result;
}

void QtPatchOperation::getFilesToPatch(bool oldPathIsEmpty, QFile &file, QStringList &patterns,
                                       QStringList &binaries, QStringList &textFiles) const
{
    QTextStream stream(&file);
    bool inTextSection = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("%%"))) {
            inTextSection = true;
            continue;
        }
        // Without the old prefix the text files cannot be patched; the
        // binaries still get their fields.
        if (!inTextSection || oldPathIsEmpty)
            binaries.append(line);
        else if (line.startsWith(QLatin1String("*.")))
            patterns.append(line);
        else
            textFiles.append(line);
    }
}

QStringList QtPatchOperation::getFilteredContent(const QStringList &files,
                                                 const QStringList &patterns) const
{
    QStringList result;
    for (const QString &pattern : patterns) {
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
        for (const QString &file : files) {
            if (!expression.match(QFileInfo(file).fileName()).hasMatch())
                continue;
            result.append(file);
            qCDebug(lcInstallerInstallLog).noquote()
                << QString::fromLatin1("QtPatchOperation::getFilteredContent match: '%1'").arg(file);
        }
    }
    return result;
}

bool QtPatchOperation::listContainsPath(const QStringList &list, const QString &path) const
{
    const QString wanted = QDir::fromNativeSeparators(path);
    for (const QString &entry : list) {
        if (QDir::fromNativeSeparators(entry).contains(wanted))
            return true;
    }
    return false;
}

bool QtPatchOperation::patchBinaryFiles(const QStringList &binaries, const QString &prefix,
                                        const QByteArray &newPath,
                                        const QHash<QString, QByteArray> &values,
                                        const QString &type)
{
    const QHash<QByteArray, QByteArray> pairs = generatePatchValueHash(newPath, values, type);
    for (const QString &entry : binaries) {
        const QString path = prefix + entry;
        if (!listContainsPath(m_filesToPatch, path) || !QFile::exists(path))
            continue;

        QFile file(path);
        if (!QtPatch::openFileForPatching(&file)) {
            setError(UserDefinedError, QCoreApplication::translate("UpdateOperation",
                "Qt patch error: Can not open %1.(%2)").arg(file.fileName(), file.errorString()));
            return false;
        }
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
            if (!QtPatch::patchBinaryFile(&file, it.key(), it.value())) {
                qCDebug(lcInstallerInstallLog).noquote()
                    << QString::fromLatin1("qpatch: warning: file '%1' could not patched").arg(path);
            }
        }
        file.close();
    }
    return true;
}

void QtPatchOperation::patchTextFiles(const QString &newDir, const QByteArray &oldPath,
                                      const QStringList &patterns, const QStringList &textFiles,
                                      const QString &prefix)
{
    if (oldPath.isEmpty())
        return;
    const QByteArray replacement = QDir::fromNativeSeparators(newDir).toUtf8();
    QHash<QByteArray, QByteArray> pairs;
    pairs.insert(oldPath, replacement);
    pairs.insert(QByteArray(oldPath).replace('/', '\\'), replacement);
    pairs.insert(QByteArray(oldPath).replace('\\', '/'), replacement);

    for (const QString &file : getFilteredContent(m_filesToPatch, patterns)) {
        if (QFile::exists(file))
            QtPatch::patchTextFile(file, pairs);
    }
    for (const QString &entry : textFiles) {
        const QString path = prefix + entry;
        if (listContainsPath(m_filesToPatch, path) && QFile::exists(path))
            QtPatch::patchTextFile(path, pairs);
    }
}

} // namespace Tavlo
