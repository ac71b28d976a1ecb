#include "platform/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QVector>
#include <sodium.h>
#include <sys/stat.h>

namespace pv::settings {

namespace {

struct Entry {
    QString key;
    QString value;
};
struct Section {
    QString name;
    QVector<Entry> entries;
};
// What tells one state of a file from another: each save puts a new file
// in its place (a new inode) and stamps its time to the nanosecond.
struct FileStamp {
    quint64 device = 0, inode = 0;
    qint64 size = -1, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

struct AppFile {
    QVector<Section> sections;
    FileStamp stamp;   // the file as it was read (size -1: there was none)
};

struct Store {
    QString root;
    QHash<QString, AppFile> apps;   // by lower-case application name
};

Store& store()
{
    static Store s;
    return s;
}

QString escape(const QString& v)
{
    QString out;
    for (QChar c : v) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else out += c;
    }
    return out;
}

QString unescape(const QString& v)
{
    QString out;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            QChar n = v[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

QString fileOf(const QString& app)
{
    // One file per application whatever the spelling of its name.
    QString safe = app.toLower();
    safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return root() + QLatin1Char('/') + safe + QStringLiteral(".ini");
}

FileStamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec)};
}

AppFile readFile(const QString& path)
{
    AppFile f;
    f.stamp = stampOf(path);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        Section* cur = nullptr;
        while (!in.atEnd()) {
            QString line = in.readLine();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                f.sections.push_back({unescape(line.mid(1, line.size() - 2)), {}});
                cur = &f.sections.back();
            } else if (cur) {
                int eq = line.indexOf(QLatin1Char('='));
                if (eq > 0)
                    cur->entries.push_back({unescape(line.left(eq)), unescape(line.mid(eq + 1))});
            }
        }
    }
    return f;
}

// The application's values as its file holds them now: another copy of the
// program running for this user may have saved since they were read.
AppFile& load(const QString& app)
{
    auto& apps = store().apps;
    const QString path = fileOf(app);
    auto it = apps.find(app.toLower());
    if (it != apps.end() && it->stamp == stampOf(path))
        return *it;
    return *apps.insert(app.toLower(), readFile(path));
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The settings folder, made (or narrowed, when an earlier version made it
// open) so that only its owner can list or read it.
bool makePrivateRoot()
{
    const QString folder = root();
    return makePrivatePath(folder) && QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner);
}

bool write(const QString& app, const AppFile& f)
{
    if (!makePrivateRoot())
        return false;
    QSaveFile file(fileOf(app));
    // Settings hold sealed secrets and server names: the file is its
    // owner's alone, whatever the process's file-creation mask.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || !file.setPermissions(ownerOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const Section& s : f.sections) {
        out << '[' << escape(s.name) << "]\n";
        for (const Entry& e : s.entries) {
            QString k = escape(e.key);
            out << k << '=' << escape(e.value) << '\n';
        }
    }
    out.flush();
    return file.commit();
}

// How long a save waits for another copy of the program to finish its own
// (each holds the lock only while it reads and writes the small file).
constexpr int lockWaitMs = 10000;

// Changes the application's values as the file holds them, under a lock
// that every copy of the program takes to save: read, changed and written
// as one step, so that what another copy saved meanwhile is kept. `apply`
// answers whether it changed anything (nothing changed: nothing written).
// False when the lock or the file could not be had; the values are then
// read from the file again.
template <class Apply>
bool change(const QString& app, Apply apply)
{
    if (!makePrivateRoot())
        return false;
    QLockFile lock(fileOf(app) + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs))
        return false;
    auto& apps = store().apps;
    AppFile& f = *apps.insert(app.toLower(), readFile(fileOf(app)));
    if (!apply(f))
        return true;
    if (!write(app, f)) {
        apps.remove(app.toLower());
        return false;
    }
    f.stamp = stampOf(fileOf(app));
    return true;
}

Section* findSection(AppFile& f, const QString& name)
{
    for (Section& s : f.sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

Entry* findEntry(Section& s, const QString& key)
{
    for (Entry& e : s.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// The key file's bytes; nothing when a file is there that cannot be read
// (a key that cannot be read is not missing: it is never replaced).
std::optional<QByteArray> readKey(const QString& path)
{
    // Looked for first: a key another copy puts in place at this moment is
    // not taken for one that cannot be read.
    if (!QFileInfo::exists(path))
        return QByteArray();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        return f.readAll();
    if (!QFileInfo::exists(path))
        return QByteArray();
    return std::nullopt;
}

// This user's sealing key, made at the first seal or unseal. Copies of the
// program starting together would each make one, and each keep its own: a
// secret one of them sealed would then not open at the next start. So the
// key is made under a lock every copy takes, and only where it is still
// missing (or damaged) once the lock is held; the lock is let go only once
// the key is in its file, so that the copy that comes second reads the key
// the first one made. A key that could not be had is not waited for again
// within the second: a reader and the words that say so ask one after the
// other.
QByteArray userKey()
{
    static QString keyRoot;
    static QByteArray key;
    static QString failedRoot;
    static QElapsedTimer failedAt;
    if (!key.isEmpty() && keyRoot == root())
        return key;
    if (failedRoot == root() && failedAt.isValid() && failedAt.elapsed() < 1000)
        return {};
    const auto failed = [] {
        failedRoot = root();
        failedAt.start();
        return QByteArray();
    };
    if (sodium_init() < 0)
        return failed();
    const QString path = root() + QStringLiteral("/.sealkey");
    std::optional<QByteArray> k = readKey(path);
    if (!k)
        return failed();
    if (k->size() != crypto_secretbox_KEYBYTES) {
        if (!makePrivateRoot())
            return failed();
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(lockWaitMs))
            return failed();
        k = readKey(path);
        if (!k)
            return failed();
        if (k->size() != crypto_secretbox_KEYBYTES) {
            k->resize(crypto_secretbox_KEYBYTES);
            randombytes_buf(k->data(), size_t(k->size()));
            // Written aside and created private, so that the key is never
            // readable by others, nor found half-written.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnly) || out.write(*k) != k->size()
                || !out.commit())
                return failed();
        }
    }
    keyRoot = root();
    key = *k;
    return key;
}

const QString sealedPrefix = QStringLiteral("sealed:");

} // namespace

void setRoot(const QString& folder)
{
    store().root = folder;
    store().apps.clear();
}

bool makePrivatePath(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makePrivatePath(parent))
        return false;
    // The mode is given at creation (the file-creation mask can only narrow
    // it): never a moment in which others may enter.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(path).isDir();
}

QString root()
{
    if (store().root.isEmpty())
        store().root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/plumavex");
    return store().root;
}

QString getSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
    AppFile& f = load(app);
    Section* s = findSection(f, section);
    if (!s)
        return defaultValue;
    Entry* e = findEntry(*s, key);
    return e ? e->value : defaultValue;
}

bool saveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    return saveSettings(app, section, {{key, value}});
}

bool saveSettings(const QString& app, const QString& section,
                  const QVector<std::pair<QString, std::optional<QString>>>& values)
{
    return change(app, [&](AppFile& f) {
        Section* s = findSection(f, section);
        if (!s) {
            f.sections.push_back({section, {}});
            s = &f.sections.back();
        }
        for (const auto& [key, value] : values) {
            if (!value) {
                for (int j = 0; j < s->entries.size(); ++j)
                    if (s->entries[j].key.compare(key, Qt::CaseInsensitive) == 0)
                        s->entries.removeAt(j--);
            } else if (Entry* e = findEntry(*s, key)) {
                e->value = *value;
            } else {
                s->entries.push_back({key, *value});
            }
        }
        return true;
    });
}

QString settingsFile(const QString& app)
{
    return QDir::toNativeSeparators(fileOf(app));
}

bool sealingKeyHad()
{
    return !userKey().isEmpty();
}

bool deleteSetting(const QString& app, const QString& section, const QString& key)
{
    return change(app, [&](AppFile& f) {
        for (int i = 0; i < f.sections.size(); ++i) {
            Section& s = f.sections[i];
            if (s.name.compare(section, Qt::CaseInsensitive) != 0)
                continue;
            if (key.isEmpty()) {
                f.sections.removeAt(i);
            } else {
                for (int j = 0; j < s.entries.size(); ++j)
                    if (s.entries[j].key.compare(key, Qt::CaseInsensitive) == 0)
                        s.entries.removeAt(j--);
            }
            return true;
        }
        return false;
    });
}

QStringList sectionKeys(const QString& app, const QString& section)
{
    QStringList keys;
    if (Section* s = findSection(load(app), section))
        for (const Entry& e : s->entries)
            keys << e.key;
    return keys;
}

bool isSealed(const QString& text)
{
    return text.startsWith(sealedPrefix);
}

QString sealSecret(const QString& plain)
{
    QByteArray key = userKey();
    if (key.isEmpty())
        return {};
    QByteArray msg = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(msg.constData()),
                          size_t(msg.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return sealedPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> getSecretSetting(const QString& app, const QString& section, const QString& key)
{
    const QString stored = getSetting(app, section, key);
    if (isSealed(stored))
        return unsealSecret(stored);
    if (!stored.isEmpty()) {
        // Sealed in its place only while the file still holds that plain
        // value: what another copy saved there meanwhile is kept.
        const QString sealed = sealSecret(stored);
        if (!sealed.isEmpty())
            change(app, [&](AppFile& f) {
                Section* s = findSection(f, section);
                Entry* e = s ? findEntry(*s, key) : nullptr;
                if (!e || e->value != stored)
                    return false;
                e->value = sealed;
                return true;
            });
    }
    return stored;
}

QString unsealableText(const QString& app, const QString& section, const QString& key)
{
    const QString setting = QStringLiteral("%1\\%2\\%3").arg(app, section, key);
    const QString keyFile = sealingKeyFile();
    if (userKey().isEmpty())
        return QStringLiteral("The setting %1 holds a sealed secret, and this user's sealing key (%2) could not be "
                              "read or made. It cannot be read.")
            .arg(setting, keyFile);
    return QStringLiteral("The setting %1 holds a secret sealed with a key other than this user's sealing key (%2): it "
                          "was sealed for another user, changed, or this user's key file was replaced since. It cannot "
                          "be read.")
        .arg(setting, keyFile);
}

QString sealingKeyFile()
{
    return QDir::toNativeSeparators(root() + QStringLiteral("/.sealkey"));
}

std::optional<QString> unsealSecret(const QString& sealed)
{
    if (!isSealed(sealed))
        return std::nullopt;
    QByteArray key = userKey();
    QByteArray raw = QByteArray::fromBase64(sealed.mid(sealedPrefix.size()).toLatin1());
    if (key.isEmpty() || raw.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    QByteArray msg(raw.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(msg.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(raw.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(msg);
}

} // namespace pv::settings
