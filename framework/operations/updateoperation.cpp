#include "updateoperation.h"

#include "fileutils.h"
#include "globals.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>

#include "abstractpackagemanager.h"

namespace LumoUpdater {

namespace {

const QString scInstallerKey = QStringLiteral("installer");
const QString scUndoOperation = QStringLiteral("UNDOOPERATION");
const QString scExecute = QStringLiteral("Execute");

QString targetDirOf(Tavlo::AbstractPackageManager *core)
{
    if (core)
        return core->value(QStringLiteral("TargetDir"));
    return QString();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("UpdateOperation", text);
}

} // namespace

class UpdateOperationPrivate
{
public:
    explicit UpdateOperationPrivate(Tavlo::AbstractPackageManager *core)
        : core(core)
    {}

    QString name;
    UpdateOperation::OperationGroup group = UpdateOperation::Install;
    QStringList arguments;
    QString errorString;
    int error = UpdateOperation::NoError;
    QVariantMap values;
    QStringList delayedDeletionFiles;
    Tavlo::AbstractPackageManager *core;
    bool requiresUnreplacedVariables = false;
};

UpdateOperation::UpdateOperation(Tavlo::AbstractPackageManager *core)
    : m_d(new UpdateOperationPrivate(core))
{
    // Kept as the core's object, as scripts and callers read it.
    m_d->values.insert(scInstallerKey, QVariant::fromValue(dynamic_cast<QObject *>(core)));
}

UpdateOperation::~UpdateOperation()
{
    if (m_d->core)
        m_d->core->addFilesForDelayedDeletion(m_d->delayedDeletionFiles);
}

quint64 UpdateOperation::sizeHint()
{
    return 1;
}

QString UpdateOperation::name() const { return m_d->name; }
void UpdateOperation::setName(const QString &name) { m_d->name = name; }

UpdateOperation::OperationGroup UpdateOperation::group() const { return m_d->group; }
void UpdateOperation::setGroup(const OperationGroup &group) { m_d->group = group; }

QStringList UpdateOperation::arguments() const { return m_d->arguments; }
void UpdateOperation::setArguments(const QStringList &args) { m_d->arguments = args; }
void UpdateOperation::clear() { m_d->arguments.clear(); }

QString UpdateOperation::operationCommand() const
{
    return QStringLiteral("%1 %2").arg(m_d->name, m_d->arguments.join(QLatin1Char(' ')));
}

QStringList UpdateOperation::parsePerformOperationArguments() const
{
    const int index = m_d->arguments.indexOf(scUndoOperation);
    return index < 0 ? m_d->arguments : m_d->arguments.mid(0, index);
}

bool UpdateOperation::skipUndoOperation() const
{
    if (m_d->core) {
        if (m_d->core->isFailedOrCanceled())
            return false;
    }
    return m_d->arguments.contains(scUndoOperation);
}

QString UpdateOperation::argumentKeyValue(const QString &key, const QString &defaultValue) const
{
    const QString prefix = key + QLatin1Char('=');
    const QStringList &args = m_d->arguments;
    const auto found = std::find_if(args.cbegin(), args.cend(),
        [&prefix](const QString &arg) { return arg.startsWith(prefix); });
    if (found == args.cend())
        return defaultValue;

    const bool repeated = std::any_of(found + 1, args.cend(),
        [&prefix](const QString &arg) { return arg.startsWith(prefix); });
    if (repeated) {
        qCWarning(Tavlo::lcInstallerInstallLog()).nospace().noquote()
            << "There are multiple keys in the arguments calling " << m_d->name << ". "
            << "Only the first found " << key << " is used: " << args.join(QLatin1String("; "));
    }
    return found->mid(prefix.size());
}

QString UpdateOperation::errorString() const { return m_d->errorString; }
void UpdateOperation::setErrorString(const QString &errorString) { m_d->errorString = errorString; }
int UpdateOperation::error() const { return m_d->error; }

void UpdateOperation::setError(int error, const QString &errorString)
{
    m_d->error = error;
    if (!errorString.isNull())
        m_d->errorString = errorString;
}

QVariant UpdateOperation::value(const QString &name) const { return m_d->values.value(name); }
void UpdateOperation::setValue(const QString &name, const QVariant &value) { m_d->values.insert(name, value); }
bool UpdateOperation::hasValue(const QString &name) const { return m_d->values.contains(name); }
void UpdateOperation::clearValue(const QString &name) { m_d->values.remove(name); }
QVariantMap UpdateOperation::values() const { return m_d->values; }

QStringList UpdateOperation::filesForDelayedDeletion() const { return m_d->delayedDeletionFiles; }

void UpdateOperation::registerForDelayedDeletion(const QStringList &files)
{
    m_d->delayedDeletionFiles << files;
}

Tavlo::AbstractPackageManager *UpdateOperation::packageManager() const { return m_d->core; }

bool UpdateOperation::requiresUnreplacedVariables() const { return m_d->requiresUnreplacedVariables; }
void UpdateOperation::setRequiresUnreplacedVariables(bool isRequired)
{
    m_d->requiresUnreplacedVariables = isRequired;
}

bool UpdateOperation::checkArgumentCount(int minArgCount, int maxArgCount,
                                         const QString &argDescription)
{
    const int count = parsePerformOperationArguments().count();
    if (count >= minArgCount && count <= maxArgCount)
        return true;

    QString expected;
    if (minArgCount == maxArgCount)
        expected = tr("exactly %1").arg(minArgCount);
    else if (maxArgCount == INT_MAX)
        expected = tr("at least %1").arg(minArgCount);
    else if (minArgCount == 0)
        expected = tr("not more than %1").arg(maxArgCount);
    else if (maxArgCount == minArgCount + 1)
        expected = tr("%1 or %2").arg(minArgCount).arg(maxArgCount);
    else
        expected = tr("%1 to %2").arg(minArgCount).arg(maxArgCount);

    setError(InvalidArguments);
    if (argDescription.isEmpty()) {
        setErrorString(QCoreApplication::translate("UpdateOperation",
            "Invalid arguments in %1: %n arguments given, %2 arguments expected.", nullptr, count)
            .arg(m_d->name, expected));
    } else {
        setErrorString(QCoreApplication::translate("UpdateOperation",
            "Invalid arguments in %1: %n arguments given, %2 arguments expected in the form: %3.",
            nullptr, count).arg(m_d->name, expected, argDescription));
    }
    return false;
}

bool UpdateOperation::checkArgumentCount(int argCount)
{
    return checkArgumentCount(argCount, argCount);
}

bool UpdateOperation::variableReplacement(QString *variableValue)
{
    if (!m_d->core || !variableValue)
        return false;
    const QString cleaned = QDir::cleanPath(*variableValue);
    QString key = m_d->core->key(cleaned);
    if (!key.endsWith(QLatin1String("_OLD")))
        return false;
    key.chop(4);
    if (!m_d->core->containsValue(key))
        return false;
    *variableValue = m_d->core->replaceVariables(QLatin1Char('@') + key + QLatin1Char('@'));
    qCDebug(Tavlo::lcInstallerInstallLog).noquote() << "Running above operation with replaced value: "
        << cleaned << "has been replaced with" << *variableValue;
    return true;
}

bool UpdateOperation::copyFile(const QString &source, const QString &destination)
{
    QFile file(source);
    if (file.copy(destination))
        return true;
    setError(StepFailure, tr("Cannot copy file \"%1\" to \"%2\": %3")
             .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(destination),
                  file.errorString()));
    return false;
}

bool UpdateOperation::removeExistingFile(const QString &path)
{
    QFile existing(path);
    if (!existing.exists() || existing.remove())
        return true;
    setError(StepFailure, tr("Cannot remove file \"%1\": %2")
             .arg(QDir::toNativeSeparators(path), existing.errorString()));
    return false;
}

bool UpdateOperation::deleteFileNowOrLater(const QString &file, QString *errorString)
{
    if (file.isEmpty() || QFile::remove(file) || !QFile::exists(file))
        return true;

    QString target;
    {
        QTemporaryFile temp(QDir::tempPath() + QLatin1Char('/') + QFileInfo(file).fileName());
        if (temp.open()) {
            target = temp.fileName();
            temp.close();
            temp.remove();
        }
    }

    QFile f(file);
    if (!target.isEmpty() && f.rename(target)) {
        registerForDelayedDeletion(QStringList(target));
        return true;
    }
    if (errorString) {
        *errorString = tr("Renaming file \"%1\" to \"%2\" failed: %3").arg(
            QDir::toNativeSeparators(file), QDir::toNativeSeparators(target), f.errorString());
    }
    return false;
}

QString UpdateOperation::backupFileName(const QString &path)
{
    QTemporaryFile file(path);
    if (!file.open())
        return QString();
    const QString name = file.fileName();
    file.close();
    file.remove();
    return name;
}

bool UpdateOperation::moveToBackup(const QString &path, const QString &valueName)
{
    if (path.isEmpty() || !QFile::exists(path)) {
        clearValue(valueName);
        return true;
    }
    const QString backupName = backupFileName(path);
    setValue(valueName, backupName);
    return !backupName.isEmpty() && QFile::rename(path, backupName);
}

bool UpdateOperation::restoreBackup(const QString &valueName, const QString &path,
                                    QString *errorString)
{
    if (!hasValue(valueName))
        return true;
    QFile backupFile(value(valueName).toString());
    if (backupFile.rename(path))
        return true;
    *errorString = backupFile.errorString();
    return false;
}

QDomDocument UpdateOperation::toXmlWithout(const QString &valueName) const
{
    QDomDocument doc = UpdateOperation::toXml();
    const QDomElement values = doc.documentElement().firstChildElement(QStringLiteral("values"));
    for (QDomElement v = values.firstChildElement(QStringLiteral("value")); !v.isNull();) {
        const QDomElement next = v.nextSiblingElement(QStringLiteral("value"));
        if (v.attribute(QStringLiteral("name")) == valueName)
            v.parentNode().removeChild(v);
        v = next;
    }
    return doc;
}

QDomDocument UpdateOperation::toXml() const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("operation"));
    doc.appendChild(root);

    const QString targetDir = targetDirOf(m_d->core);
    const bool clean = m_d->name != scExecute;

    QDomElement args = doc.createElement(QStringLiteral("arguments"));
    for (const QString &argument : qAsConst(m_d->arguments)) {
        QDomElement arg = doc.createElement(QStringLiteral("argument"));
        arg.appendChild(doc.createTextNode(
            Tavlo::replacePath(argument, targetDir, Tavlo::scRelocatable, clean)));
        args.appendChild(arg);
    }
    root.appendChild(args);

    if (m_d->values.isEmpty())
        return doc;

    QDomElement values = doc.createElement(QStringLiteral("values"));
    for (auto it = m_d->values.cbegin(); it != m_d->values.cend(); ++it) {
        if (it.key() == scInstallerKey)
            continue;

        QVariant variant = it.value();
        QDomElement value = doc.createElement(QStringLiteral("value"));
        value.setAttribute(QStringLiteral("name"), it.key());
        value.setAttribute(QStringLiteral("type"), QString::fromLatin1(variant.typeName()));

        QString text;
        if (variant.typeId() == QMetaType::QStringList) {
            QStringList list = variant.toStringList();
            for (QString &entry : list)
                entry = Tavlo::replacePath(entry, targetDir, Tavlo::scRelocatable, true);
            variant = list;
        } else if (QMetaType::canConvert(variant.metaType(), QMetaType::fromType<QString>())) {
            text = Tavlo::replacePath(variant.toString(), targetDir, Tavlo::scRelocatable, true);
        }
        if (text.isNull()) {
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << variant;
            text = QString::fromLatin1(bytes.toBase64());
        }
        value.appendChild(doc.createTextNode(text));
        values.appendChild(value);
    }
    root.appendChild(values);
    return doc;
}

bool UpdateOperation::fromXml(const QString &xml)
{
    QDomDocument doc;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    if (!doc.setContent(xml, &errorMessage, &errorLine, &errorColumn)) {
        qCWarning(Tavlo::lcInstallerInstallLog).noquote() << "Error parsing xml error=" << errorMessage
            << "line=" << errorLine << "column=" << errorColumn;
        return false;
    }
    return fromXml(doc);
}

bool UpdateOperation::fromXml(const QDomDocument &doc)
{
    QString base = QCoreApplication::applicationDirPath();
    QString bundlePath;
    if (Tavlo::isInBundle(base, &bundlePath))
        base = QDir::cleanPath(bundlePath + QLatin1String("/.."));

    QStringList args;
    const QDomElement root = doc.documentElement();
    const QDomNodeList argumentNodes = root.firstChildElement(QStringLiteral("arguments")).childNodes();
    for (int i = 0; i < argumentNodes.count(); ++i) {
        const QDomElement argument = argumentNodes.at(i).toElement();
        if (argument.isNull() || argument.tagName() != QLatin1String("argument"))
            continue;
        const QString text = argument.text();
        bool clean = true;
        if (m_d->name == scExecute && text.startsWith(Tavlo::scRelocatable)
                && text.size() > Tavlo::scRelocatable.size()
                && text.at(Tavlo::scRelocatable.size()) == QLatin1Char('\\')) {
            base = QDir::toNativeSeparators(base);
            clean = false;
        }
        args.append(Tavlo::replacePath(text, Tavlo::scRelocatable, base, clean));
    }
    m_d->arguments = args;

    m_d->values.clear();
    const QDomElement values = root.firstChildElement(QStringLiteral("values"));
    for (QDomElement v = values.firstChildElement(QStringLiteral("value")); !v.isNull();
            v = v.nextSiblingElement(QStringLiteral("value"))) {
        const QString name = v.attribute(QStringLiteral("name"));
        const QString text = v.text();
        const QMetaType type = QMetaType::fromName(v.attribute(QStringLiteral("type")).toLatin1());

        QVariant variant;
        if (!type.isValid() || type.id() == QMetaType::QStringList
                || !QMetaType::canConvert(QMetaType::fromType<QString>(), type)) {
            QDataStream stream(QByteArray::fromBase64(text.toLatin1()));
            stream >> variant;
            if (type.id() == QMetaType::QStringList) {
                QStringList list = variant.toStringList();
                for (QString &entry : list)
                    entry = Tavlo::replacePath(entry, Tavlo::scRelocatable, base, true);
                variant = list;
            }
        } else if (type.id() == QMetaType::QString) {
            variant = Tavlo::replacePath(text, Tavlo::scRelocatable, base, true);
        } else {
            variant = text;
        }
        m_d->values.insert(name, variant);
    }
    return true;
}

} // namespace LumoUpdater
