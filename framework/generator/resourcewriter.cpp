/*
 * Writes Qt resource files without the external tool: it lists a directory as a resource project,
 * parses such a project, and compiles either one into the binary format that Qt loads. Both
 * compile functions first gather a flat list of ResourceEntry records, and writeBinary then builds
 * a ResourceTree from it and writes the tree out. The output has a header followed by data, names
 * and tree, in that order, because the tree records hold offsets that the earlier sections
 * determine. Functions return false on failure and leave a message in the error string.
 */
#include "resourcewriter.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QMultiHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStack>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

namespace TavloTools {

namespace {

// Goes with the layout written below, which has a flags field in the header and a time in each
// tree record. Changing the number without the layout would make readers misread the file.
const int scFormatVersion = 3;
const quint16 scDirectoryFlag = 0x02;
// The largest value that fits the four-byte offset and size fields.
const qint64 scMaximumOffset = 0xffffffffLL;
// 65536 bytes: the size of the copy buffer and the amount of tree data gathered before it is
// written. It is a qint64 because qMin needs both of its arguments to have the same type.
const qint64 scCopyBlock = 1 << 16;

// appendFileEntries fills this by brace initialization in member order, so moving or inserting a
// member means changing those places as well.
struct ResourceEntry
{
    QString resourcePath; // "/a/b.txt"
    QString filePath;
    // C and AnyTerritory together stand for a resource that is not tied to a locale.
    int language = QLocale::C;
    int territory = QLocale::AnyTerritory;
    // Milliseconds since the epoch.
    qint64 lastModified = 0;
    // A directory entry of a resource collection file lists its
    // subdirectories as empty directories.
    bool directory = false;
};

// One file or directory of the tree. nameOffset and dataOffset count bytes from the start of their
// sections, whereas childOffset is the index of a tree record. The child pointers do not own their
// nodes; ResourceTree does.
struct Node
{
    QString name;
    bool directory = false;
    ResourceEntry entry;
    qint64 lastModified = 0;
    // A multi-hash, because one name can stand for several files of different locales, or for a
    // file and a directory at once.
    QMultiHash<QString, Node *> children;
    quint32 nameOffset = 0;
    quint32 dataOffset = 0;
    quint32 childOffset = 0;
};

// Readers look children up by binary search over this hash, so the tree
// must be ordered by it.
bool lessByNameHash(const Node *left, const Node *right)
{
    // qt_hash does not depend on the hash seed, and writeNames stores the same value beside each
    // name, so the order and the stored hashes agree.
    return qt_hash(left->name) < qt_hash(right->name);
}

// The order in which files and names are laid out follows the children's
// hash order under Qt's fixed seed, as the platform's own tool lays them
// out; only hashes created while this guard lives get that seed. They hold
// nothing but names the caller chose to embed.
class FixedHashSeed
{
public:
    FixedHashSeed() { QHashSeed::setDeterministicGlobalSeed(); }
    ~FixedHashSeed() { QHashSeed::resetRandomGlobalSeed(); }
    Q_DISABLE_COPY(FixedHashSeed)
};

// Holds the nodes and writes them out. All files have to be added before write, which runs once
// over the finished tree and fills in the offsets as it goes.
class ResourceTree
{
public:
    ResourceTree()
    {
        m_root = newNode(QString(), true);
    }

    void addFile(const ResourceEntry &entry)
    {
        // "/a/b.txt" splits into an empty part, "a" and "b.txt". The loop starts at 1 to skip the
        // part before the leading slash and stops before the last, which is the entry's own name.
        const QStringList parts = entry.resourcePath.split(QLatin1Char('/'));
        Node *parent = m_root;
        for (int i = 1; i < parts.size() - 1; ++i) {
            const QString &part = parts.at(i);
            // A doubled slash, as from an alias that starts with one, adds no level.
            if (part.isEmpty())
                continue;
            Node *child = findDirectory(parent, part);
            if (!child) {
                child = newNode(part, true);
                parent->children.insert(part, child);
            }
            parent = child;
        }
        const QString name = parts.last();
        if (entry.directory) {
            // A directory that is already known stays as it is, its time included.
            if (!findDirectory(parent, name)) {
                Node *directory = newNode(name, true);
                directory->lastModified = entry.lastModified;
                parent->children.insert(name, directory);
            }
            return;
        }
        Node *file = newNode(name, false);
        file->entry = entry;
        file->lastModified = entry.lastModified;
        // A second file under the same name and locale replaces the first.
        for (auto it = parent->children.find(name); it != parent->children.end()
             && it.key() == name; ++it) {
            Node *old = it.value();
            if (!old->directory && old->entry.language == entry.language
                && old->entry.territory == entry.territory) {
                // Swapping the pointer keeps the place in the hash. The replaced node stays in
                // m_nodes until the tree is destroyed, but no walk reaches it, so its data is not
                // written.
                it.value() = file;
                return;
            }
        }
        // A file of the same name with another locale ends up here and lies beside the first.
        parent->children.insert(name, file);
    }

    // Offsets are known only after their sections are written, so the header goes out with zeros
    // and is patched at the end. Data must come before names and names before the tree just in
    // that the tree is last: writeData and writeNames set the offsets that writeTree stores. out
    // must be open and positioned at its start.
    bool write(QFile *out, QString *error)
    {
        m_out = out;
        m_error = error;
        QByteArray header("qres");
        appendNumber(&header, 4, scFormatVersion);
        header.append(QByteArray(16, '\0')); // tree, data and names offsets, flags
        if (!put(header))
            return false;
        const qint64 dataStart = m_out->pos();
        if (!writeData())
            return false;
        const qint64 namesStart = m_out->pos();
        if (!writeNames())
            return false;
        const qint64 treeStart = m_out->pos();
        if (!writeTree())
            return false;
        QByteArray offsets;
        appendNumber(&offsets, 4, treeStart);
        appendNumber(&offsets, 4, dataStart);
        appendNumber(&offsets, 4, namesStart);
        // Position 8 lies behind the four-byte magic and the four-byte version. The twelve bytes
        // cover the three offsets and leave the four flag bytes at zero. The flush brings out
        // write errors that buffering would hide until the file is closed.
        if (!m_out->seek(8) || !put(offsets) || !m_out->flush())
            return fail(m_out->errorString());
        return true;
    }

private:
    // A file may share the name, so all entries under the key are checked for the directory flag.
    // Equal keys are adjacent in a QMultiHash, which lets the loop stop at the first other key.
    static Node *findDirectory(const Node *parent, const QString &name)
    {
        for (auto it = parent->children.constFind(name); it != parent->children.cend()
             && it.key() == name; ++it) {
            if (it.value()->directory)
                return it.value();
        }
        return nullptr;
    }

    Node *newNode(const QString &name, bool directory)
    {
        // Each node has its own allocation, so growth of the vector leaves the pointers in the
        // children hashes valid.
        m_nodes.push_back(std::make_unique<Node>());
        Node *node = m_nodes.back().get();
        node->name = name;
        node->directory = directory;
        return node;
    }

    // Writes the lowest size bytes of value, most significant first. With size 2, 0x0102 gives a
    // shift of 8 and then 0, so the bytes are 01 and 02. Higher bits are dropped, which is why
    // callers check their limits beforehand.
    static void appendNumber(QByteArray *bytes, int size, quint64 value)
    {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            bytes->append(char((value >> shift) & 0xff));
    }

    // Returns false so that callers can report and leave in one statement. A null error pointer is
    // accepted and drops the text.
    bool fail(const QString &text)
    {
        if (m_error)
            *m_error = text;
        return false;
    }

    // A short write counts as a failure too.
    bool put(const QByteArray &bytes)
    {
        if (m_out->write(bytes) != bytes.size())
            return fail(m_out->errorString());
        return true;
    }

    // Writes the contents of all files and notes where each begins. The files of a directory come
    // in the order of its hash, and its subdirectories wait on the stack.
    bool writeData()
    {
        qint64 offset = 0;
        QStack<Node *> pending;
        pending.push(m_root);
        QByteArray buffer;
        while (!pending.isEmpty()) {
            const Node *directory = pending.pop();
            for (auto it = directory->children.cbegin(); it != directory->children.cend(); ++it) {
                Node *child = it.value();
                if (child->directory) {
                    pending.push(child);
                    continue;
                }
                if (offset > scMaximumOffset)
                    return fail(QStringLiteral("The resources do not fit into 4 GiB."));
                child->dataOffset = quint32(offset);
                const qint64 size = copyFile(child->entry, &buffer);
                if (size < 0)
                    return false;
                // Each block is a four-byte size and the bytes. Files of 10 and 3 bytes start at 0
                // and 14, and the next one would start at 21.
                offset += 4 + size;
            }
        }
        return true;
    }

    // Writes the file's size and bytes; -1 on failure.
    qint64 copyFile(const ResourceEntry &entry, QByteArray *buffer)
    {
        QByteArray size;
        QFile in(entry.filePath);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            fail(QStringLiteral("Cannot open %1 for reading: %2")
                     .arg(QDir::toNativeSeparators(entry.filePath), in.errorString()));
            return -1;
        }
        // The size goes out before the content, so exactly this many bytes have to follow. A file
        // that shrinks meanwhile ends in a read of 0 and fails; bytes added to it meanwhile are
        // not copied. An empty file is just its size field.
        const qint64 total = in.size();
        if (total > scMaximumOffset) {
            fail(QStringLiteral("File %1 is too large for a resource.")
                     .arg(QDir::toNativeSeparators(entry.filePath)));
            return -1;
        }
        appendNumber(&size, 4, quint64(total));
        if (!put(size))
            return -1;
        // The caller's buffer is reused from file to file, so after the first one this changes
        // nothing.
        buffer->resize(scCopyBlock);
        qint64 left = total;
        while (left > 0) {
            const qint64 read = in.read(buffer->data(), qMin(left, scCopyBlock));
            if (read <= 0) {
                fail(QStringLiteral("Cannot read %1: %2")
                         .arg(QDir::toNativeSeparators(entry.filePath), in.errorString()));
                return -1;
            }
            if (m_out->write(buffer->constData(), read) != read) {
                fail(m_out->errorString());
                return -1;
            }
            left -= read;
        }
        return total;
    }

    // Writes each distinct name once; nodes of the same name share its offset. A record has two
    // bytes of length, four of hash and two for each UTF-16 unit, so "b.txt" takes 2 + 4 + 10 = 16
    // bytes and the next name starts at 16. The root is no one's child, so it writes no name and
    // keeps offset 0.
    bool writeNames()
    {
        QHash<QString, quint32> written;
        qint64 offset = 0;
        QStack<Node *> pending;
        pending.push(m_root);
        while (!pending.isEmpty()) {
            const Node *directory = pending.pop();
            for (auto it = directory->children.cbegin(); it != directory->children.cend(); ++it) {
                Node *child = it.value();
                if (child->directory)
                    pending.push(child);
                const auto known = written.constFind(child->name);
                if (known != written.cend()) {
                    child->nameOffset = known.value();
                    continue;
                }
                // The length field has two bytes, which limits a name to 65535 units.
                if (offset > scMaximumOffset || child->name.size() > 0xffff)
                    return fail(QStringLiteral("The resource names do not fit."));
                child->nameOffset = quint32(offset);
                written.insert(child->name, child->nameOffset);
                QByteArray bytes;
                appendNumber(&bytes, 2, quint64(child->name.size()));
                appendNumber(&bytes, 4, qt_hash(child->name));
                for (const QChar c : child->name)
                    appendNumber(&bytes, 2, c.unicode());
                if (!put(bytes))
                    return false;
                offset += bytes.size();
            }
        }
        return true;
    }

    // Both passes of writeTree rely on getting the same order from this. The sort is stable and
    // the hash does not change in between, so children with equal name hashes, such as one file in
    // two languages, keep their relative order.
    static QList<Node *> sortedChildren(const Node *directory)
    {
        QList<Node *> children = directory->children.values();
        std::stable_sort(children.begin(), children.end(), lessByNameHash);
        return children;
    }

    // Both kinds of record take 22 bytes: 4 + 2 + 4 + 4 + 8 for a directory and 4 + 2 + 2 + 2 + 4
    // + 8 for a file. The equal size lets a reader find a record by multiplying its index, so a
    // change to one branch needs a matching one in the other.
    void appendNode(QByteArray *bytes, const Node *node)
    {
        appendNumber(bytes, 4, node->nameOffset);
        if (node->directory) {
            appendNumber(bytes, 2, scDirectoryFlag);
            // The size of a multi-hash counts every value, so files that share a name are counted
            // singly, as writeTree writes them.
            appendNumber(bytes, 4, quint64(node->children.size()));
            appendNumber(bytes, 4, node->childOffset);
            // Only a directory named by a directory entry has a time.
            appendNumber(bytes, 8, quint64(node->lastModified));
        } else {
            appendNumber(bytes, 2, 0);
            appendNumber(bytes, 2, quint64(node->entry.territory));
            appendNumber(bytes, 2, quint64(node->entry.language));
            appendNumber(bytes, 4, node->dataOffset);
            appendNumber(bytes, 8, quint64(node->lastModified));
        }
    }

    // Record 0 is the root, so its children start at 1. If the root holds directory a and file x,
    // and a holds b, the root gets child offset 1, both its children take records 1 and 2, and a
    // gets child offset 3. Numbering needs its own pass because a directory's record is written
    // with its siblings, before its own children are placed.
    bool writeTree()
    {
        // Each directory's children are contiguous; the first pass numbers
        // them, the second writes them in the same order.
        quint32 offset = 1;
        QStack<Node *> pending;
        pending.push(m_root);
        while (!pending.isEmpty()) {
            Node *directory = pending.pop();
            directory->childOffset = offset;
            for (Node *child : sortedChildren(directory)) {
                ++offset;
                if (child->directory)
                    pending.push(child);
            }
        }
        QByteArray bytes;
        appendNode(&bytes, m_root);
        // The stack has to be filled and emptied exactly as in the first pass; another order would
        // put the children elsewhere than childOffset says.
        pending.push(m_root);
        while (!pending.isEmpty()) {
            const Node *directory = pending.pop();
            for (Node *child : sortedChildren(directory)) {
                appendNode(&bytes, child);
                if (child->directory)
                    pending.push(child);
            }
            // Full blocks go out in between to keep memory use low. The rest, possibly nothing,
            // follows after the loop.
            if (bytes.size() > scCopyBlock) {
                if (!put(bytes))
                    return false;
                bytes.clear();
            }
        }
        return put(bytes);
    }

    // Owns all nodes, replaced ones included.
    std::vector<std::unique_ptr<Node>> m_nodes;
    Node *m_root = nullptr;
    // Set by write and not owned, like m_error.
    QFile *m_out = nullptr;
    QString *m_error = nullptr;
};

// Goes down recursively and adds files as "./sub/a.txt", relative to root. Leaving out symbolic
// links keeps a link to a parent directory from causing endless recursion. Directories and files
// are sorted together by name regardless of case, and an empty directory leaves no trace in the
// list.
void listDirectory(const QDir &root, const QString &path, QStringList *files)
{
    const QDir directory(root.filePath(path));
    const QFileInfoList entries = directory.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString relative = path.isEmpty() ? entry.fileName()
                                                : path + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            listDirectory(root, relative, files);
        else
            files->append(QLatin1String("./") + relative);
    }
}

// The resource path of a file entry: the prefix, then the alias (or the
// file's own path) with leading "../" dropped.
QString resourcePath(QString prefix, const QString &alias)
{
    // An empty prefix becomes "/" here and then already ends with a slash, so the next step adds
    // none.
    if (!prefix.startsWith(QLatin1Char('/')))
        prefix.prepend(QLatin1Char('/'));
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix.append(QLatin1Char('/'));
    // Cleaning comes first, so that inner steps such as "a/../../b" are resolved and any "../"
    // left is at the front. With prefix "img", the name "../pics/./a.png" gives "/img/pics/a.png",
    // and the "./" from listDirectory disappears as well.
    QString name = QDir::cleanPath(alias);
    while (name.startsWith(QLatin1String("../")))
        name.remove(0, 3);
    return prefix + name;
}

qint64 modified(const QFileInfo &info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

// Adds the entries for one file element. Relative paths are resolved against base, and a null
// alias means that the file's own path serves as its name. The error pointer must not be null
// here.
bool appendFileEntries(const QDir &base, const QString &prefix, const QString &fileText,
                       const QString &alias, int language, int territory,
                       QList<ResourceEntry> *entries, QString *error)
{
    const QString path = QDir::cleanPath(base.absoluteFilePath(fileText));
    const QFileInfo info(path);
    const QString name = alias.isNull() ? fileText : alias;
    if (info.isDir()) {
        // A directory stands for every entry below it, each under its own
        // name directly in the directory's place, as Qt's tool of this
        // version lays them out.
        QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo child(it.next());
            // For a directory d, the file d/x/y.txt becomes "/d/y.txt", and x becomes a directory
            // entry "/d/x". Files of the same name from different subdirectories thus meet under
            // one resource path, and addFile keeps the one that comes later.
            entries->append({ resourcePath(prefix, name + QLatin1Char('/') + child.fileName()),
                              child.absoluteFilePath(), language, territory, modified(child),
                              child.isDir() });
        }
        return true;
    }
    // An unreadable file fails when it is copied.
    if (!info.exists()) {
        *error = QStringLiteral("Cannot find file '%1'").arg(fileText);
        return false;
    }
    entries->append({ resourcePath(prefix, name), path, language, territory, modified(info), false });
    return true;
}

// Reads the project as a stream of start elements. Errors in its structure are raised on the
// reader and leave the loop, so that the message after it can give line and column. Entries
// gathered before an error stay in the list, which the caller must then not use.
bool parseProject(const QString &projectFile, QList<ResourceEntry> *entries, QString *error)
{
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open %1 for reading: %2")
                     .arg(QDir::toNativeSeparators(projectFile), file.errorString());
        return false;
    }
    const QDir base = QFileInfo(projectFile).absoluteDir();
    QXmlStreamReader reader(&file);
    QString prefix;
    int language = QLocale::C;
    int territory = QLocale::AnyTerritory;
    bool seenRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView tag = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!seenRoot) {
            if (tag != QLatin1String("RCC")) {
                reader.raiseError(QStringLiteral("expected <RCC> tag"));
                break;
            }
            seenRoot = true;
        } else if (tag == QLatin1String("qresource")) {
            prefix = attributes.value(QLatin1String("prefix")).toString();
            // Set back for each qresource, so that the language of one group does not carry over
            // to the next.
            language = QLocale::C;
            territory = QLocale::AnyTerritory;
            const QString lang = attributes.value(QLatin1String("lang")).toString();
            if (!lang.isEmpty()) {
                // A bare language matches every territory.
                const QStringList parts = lang.split(QRegularExpression(QStringLiteral("[_-]")));
                // "de_AT" and "de-AT" both give the language for "de" and the territory for "AT",
                // whereas "de" leaves the territory at AnyTerritory.
                language = QLocale::codeToLanguage(parts.first());
                if (parts.size() > 1)
                    territory = QLocale::codeToTerritory(parts.at(1));
            }
        } else if (tag == QLatin1String("file")) {
            // A missing attribute has to give a null string, because appendFileEntries tells by
            // that whether an alias was set.
            const QString alias = attributes.hasAttribute(QLatin1String("alias"))
                ? attributes.value(QLatin1String("alias")).toString() : QString();
            // Reads on to the end tag and raises an error on the reader if another element is
            // nested inside.
            const QString text = reader.readElementText();
            if (reader.hasError())
                break;
            if (text.isEmpty()) {
                reader.raiseError(QStringLiteral("empty <file> tag"));
                break;
            }
            if (!appendFileEntries(base, prefix, text, alias, language, territory, entries,
                                   error)) {
                // The message is set already, so this returns directly instead of having it
                // replaced by the one below.
                return false;
            }
        } else {
            reader.raiseError(QStringLiteral("unexpected tag <%1>").arg(tag));
            break;
        }
    }
    // If the root element was not RCC, or there was none, the text is the fixed one about the
    // missing tag instead of the reader's own.
    if (reader.hasError() || !seenRoot) {
        *error = QStringLiteral("Error in %1, line %2, column %3: %4")
                     .arg(QDir::toNativeSeparators(projectFile))
                     .arg(reader.lineNumber()).arg(reader.columnNumber())
                     .arg(seenRoot ? reader.errorString() : QStringLiteral("no <RCC> tag"));
        return false;
    }
    return true;
}

// Truncates the target before the tree is built, so an existing file is lost even if writing fails
// later.
bool writeBinary(const QList<ResourceEntry> &entries, const QString &binaryFile, QString *error)
{
    QFile out(binaryFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("Cannot open %1 for writing: %2")
                     .arg(QDir::toNativeSeparators(binaryFile), out.errorString());
        return false;
    }
    ResourceTree tree;
    {
        // A hash takes its seed when it first allocates, which for the children hashes is the
        // first insertion in addFile, so the guard must span these calls. The seed is global to
        // the process, and the block gives it back before the writing starts. The hash in
        // writeNames is just looked up, not walked, so its seed does not affect the output.
        const FixedHashSeed seed;
        for (const ResourceEntry &entry : entries)
            tree.addFile(entry);
    }
    if (!tree.write(&out, error)) {
        out.close();
        // Only a half-written regular file goes; never a device.
        if (QFileInfo(binaryFile).isFile())
            out.remove();
        return false;
    }
    return true;
}

} // namespace

// The paths begin with "./" and are relative to directory, so they make sense just together with
// it.
QStringList resourceProjectFiles(const QString &directory)
{
    QStringList files;
    listDirectory(QDir(directory), QString(), &files);
    return files;
}

// Escaping keeps the XML valid for names with an ampersand or an angle bracket. The group has no
// prefix or language, so the files end up under the resource root for every locale.
QByteArray resourceProjectText(const QStringList &files)
{
    QByteArray text("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource>\n");
    for (const QString &file : files)
        text += "<file>" + file.toHtmlEscaped().toUtf8() + "</file>\n";
    text += "</qresource>\n</RCC>\n";
    return text;
}

bool writeResourceProject(const QString &directory, const QString &projectFile, QString *error)
{
    QFile file(projectFile);
    // Listed before the file is opened, so a project file newly created inside the directory does
    // not list itself.
    const QByteArray text = resourceProjectText(resourceProjectFiles(directory));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        *error = QStringLiteral("Cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(projectFile), file.errorString());
        return false;
    }
    return true;
}

// The project is parsed completely before binaryFile is opened, so a faulty project leaves an
// existing output untouched. error must not be null, as the parser writes to it unchecked.
bool compileResourceProject(const QString &projectFile, const QString &binaryFile, QString *error)
{
    QList<ResourceEntry> entries;
    if (!parseProject(projectFile, &entries, error))
        return false;
    return writeBinary(entries, binaryFile, error);
}

// Gives the directory's files the same resource paths as a project from writeResourceProject
// would, without the detour through XML. The empty prefix puts "./sub/a.txt" at "/sub/a.txt", and
// the null alias keeps the file's own name.
bool compileResourceDirectory(const QString &directory, const QString &binaryFile, QString *error)
{
    const QDir base(directory);
    QList<ResourceEntry> entries;
    for (const QString &file : resourceProjectFiles(directory)) {
        if (!appendFileEntries(base, QString(), file, QString(), QLocale::C,
                               QLocale::AnyTerritory, &entries, error)) {
            return false;
        }
    }
    return writeBinary(entries, binaryFile, error);
}

} // namespace TavloTools
