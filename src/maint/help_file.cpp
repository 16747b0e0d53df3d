/*
 * Reads a compiled help file through chm_lib and builds its tree of contents. HelpFile::open
 * prepares it in a fixed order: it takes the handle, finds the text encoding in the #SYSTEM entry,
 * looks up the first .hhc entry and parses it into topics. The encoding must come before the
 * sitemap, because text decodes with it. Later reads go through the same handle, which the
 * destructor closes.
 */
#include "maint/help_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

#include <chm_lib.h>

namespace {

QByteArray entryPath(const QString& entry) {
    QString path = entry;
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    return path.toUtf8();
}

// Called back by chm_enumerate for the entries in turn; context is the QString that receives the
// path. Returning success stops the search, so the first .hhc entry wins.
int collectSitemap(chmFile*, chmUnitInfo* info, void* context) {
    const QString path = QString::fromUtf8(info->path);
    if (path.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
        *static_cast<QString*>(context) = path;
        return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
}

// The code page of the language in the file's #SYSTEM entry (the record of code 4 starts with the LCID).
QByteArray encodingOf(const QByteArray& system) {
    // A little-endian 16-bit number, so the bytes 04 08 read as 0x0804. Past the end it is 0,
    // which keeps a cut-off record from being read out of bounds.
    auto word = [&](qsizetype at) {
        return at + 2 <= system.size() ? quint16(uchar(system[at]) | uchar(system[at + 1]) << 8) : quint16(0);
    };
    // Records follow the first four bytes: code, length, then that many bytes of data. A record at
    // 4 with length 10 puts the next at 18, and the step of at least 4 ends the loop even when
    // lengths are 0.
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const quint16 code = word(at), length = word(at + 2);
        if (code == 4 && length >= 4) {
            switch (word(at + 4)) {
                case 0x0804:  // Chinese (PRC)
                case 0x1004:  // Chinese (Singapore)
                    return "GBK";
                case 0x0404:  // Chinese (Taiwan)
                case 0x0C04:  // Chinese (Hong Kong)
                    return "Big5";
                default:
                    return "UTF-8";
            }
        }
        at += 4 + length;
    }
    return "UTF-8";
}

// The ampersand comes last so that nothing is unescaped twice: "&amp;lt;" must become "&lt;" and
// not "<".
QString unescape(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString attribute(const QString& attributes, const QString& name) {
    static const QRegularExpression re(QStringLiteral(R"re((\w+)\s*=\s*"([^"]*)")re"));
    for (auto it = re.globalMatch(attributes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0) return unescape(m.captured(2));
    }
    return {};
}

// Searches depth first, a topic before its children. The result points into the given list and
// lasts only as long as that list stays unchanged.
const HelpTopic* firstWithPage(const QList<HelpTopic>& topics) {
    for (const HelpTopic& t : topics) {
        if (!t.page.isEmpty()) return &t;
        if (const HelpTopic* inner = firstWithPage(t.children)) return inner;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<HelpFile> HelpFile::open(const QString& path) {
    if (!QFile::exists(path)) return nullptr;
    chmFile* handle = chm_open(QFile::encodeName(path).constData());
    if (!handle) return nullptr;
    std::unique_ptr<HelpFile> file(new HelpFile(handle));
    file->encoding_ = encodingOf(file->read(QStringLiteral("/#SYSTEM")));
    QString sitemap;
    chm_enumerate(handle, CHM_ENUMERATE_NORMAL, collectSitemap, &sitemap);
    if (!sitemap.isEmpty()) file->contents_ = parseSitemap(file->text(sitemap));
    return file;
}

HelpFile::HelpFile(chmFile* handle) : handle_(handle) {}

HelpFile::~HelpFile() {
    chm_close(handle_);
}

bool HelpFile::contains(const QString& entry) const {
    chmUnitInfo info;
    return chm_resolve_object(handle_, entryPath(entry).constData(), &info) == CHM_RESOLVE_SUCCESS;
}

QByteArray HelpFile::read(const QString& entry) const {
    chmUnitInfo info;
    if (chm_resolve_object(handle_, entryPath(entry).constData(), &info) != CHM_RESOLVE_SUCCESS) return {};
    QByteArray bytes(static_cast<qsizetype>(info.length), Qt::Uninitialized);
    const LONGINT64 got = chm_retrieve_object(handle_, &info, reinterpret_cast<unsigned char*>(bytes.data()),
                                              0, static_cast<LONGINT64>(info.length));
    // A failed read comes back as no bytes, and a short one is cut to what arrived, since the
    // buffer starts uninitialised.
    bytes.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
    return bytes;
}

QString HelpFile::text(const QString& entry) const {
    QStringDecoder decode(encoding_.constData());
    // Qt may lack a decoder for the named encoding; the bytes are then read as UTF-8.
    if (!decode.isValid()) return QString::fromUtf8(read(entry));
    return decode(read(entry));
}

QString HelpFile::firstPage() const {
    const HelpTopic* first = firstWithPage(contents_);
    return first ? first->page : QString();
}

QList<HelpTopic> HelpFile::parseSitemap(const QString& html) {
    // Each <UL> opens the children of the topic just before it; an <OBJECT> is one topic.
    static const QRegularExpression tag(QStringLiteral(R"re(<(/?)(ul|object|param)\b([^>]*)>)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<HelpTopic> root;
    // The stack of open lists; topics go to the last. An outer list is not appended to while an
    // inner one is open, so the pointers into its topics' children stay valid.
    QList<QList<HelpTopic>*> levels{&root};
    std::optional<HelpTopic> current;
    int depth = 0;  // nesting of <UL>, which the top level needs at least once
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            if (!closing) {
                ++depth;
                // The first UL opens root itself, which is on the stack already. When it holds A,
                // a nested UL with B, then C, B goes under A and C beside A.
                if (depth > 1) {
                    QList<HelpTopic>* level = levels.last();
                    // A list with no topic before it belongs to the level it is in.
                    levels.append(level->isEmpty() ? level : &level->last().children);
                }
            } else if (depth > 0) {
                if (depth > 1) levels.removeLast();
                --depth;
            }
        } else if (name == QLatin1String("object")) {
            if (!closing) {
                if (attribute(m.captured(3), QStringLiteral("type"))
                        .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0)
                    current = HelpTopic{};
            } else if (current) {
                // Filed at the closing tag, when its parameters are known; an object with neither
                // title nor page is dropped.
                if (!current->title.isEmpty() || !current->page.isEmpty()) levels.last()->append(*current);
                current.reset();
            }
        } else if (current) {
            const QString key = attribute(m.captured(3), QStringLiteral("name"));
            const QString value = attribute(m.captured(3), QStringLiteral("value"));
            if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) current->title = value;
            if (key.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) current->page = value;
        }
    }
    return root;
}
