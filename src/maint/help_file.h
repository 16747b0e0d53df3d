#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct chmFile;

// One entry of the help's contents, with the topics under it.
struct HelpTopic {
    QString title;
    QString page;  // path inside the help file, without a leading "/"; may be empty for a heading
    QList<HelpTopic> children;
};

// A compiled help file, opened read-only. Pages, pictures and the contents are read from inside it.
class HelpFile {
public:
    // Nothing when the file is missing or is no compiled help file.
    static std::unique_ptr<HelpFile> open(const QString& path);
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    // The bytes of an entry ("/pages/a.html" or "pages/a.html"); empty when there is no such entry.
    QByteArray read(const QString& entry) const;
    bool contains(const QString& entry) const;
    // An entry's text, decoded by the code page of the language the file declares (Chinese: GBK).
    QString text(const QString& entry) const;
    // That code page's name, e.g. "GBK"; UTF-8 for a language this program does not know.
    const QByteArray& encoding() const { return encoding_; }

    // The contents tree, read from the file's .hhc sitemap.
    const QList<HelpTopic>& contents() const { return contents_; }
    // The page to show first: the first page of the contents.
    QString firstPage() const;

    // Parses a sitemap (the .hhc format: nested lists of objects with Name and Local parameters).
    static QList<HelpTopic> parseSitemap(const QString& html);

private:
    explicit HelpFile(chmFile* handle);
    chmFile* handle_;
    QByteArray encoding_ = "UTF-8";
    QList<HelpTopic> contents_;
};
