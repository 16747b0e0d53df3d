/*
 * Keeps the day being typed as one compact JSON object on disk and turns that object back into the
 * same lines. write() and read() mirror each other key by key through the small helpers for
 * amounts and work lines, so a key renamed on one side is lost on the other. Each operation first
 * asks whether the database is writable and does nothing otherwise. Failures raise no error:
 * write() returns quietly and read() gives nothing.
 */
#include "daily/day_draft.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "store/database.h"
#include "core/texts.h"

namespace {

// Null keeps "nothing entered" apart from an entered zero: amountOf() turns null back into an
// empty amount and 0 back into 0.
QJsonValue amountValue(const Amount& a) {
    return a ? QJsonValue(*a) : QJsonValue(QJsonValue::Null);
}

// A missing key or a value of another kind counts as empty too, so a damaged field does not come
// back as zero.
Amount amountOf(const QJsonValue& v) {
    return v.isDouble() ? Amount(v.toDouble()) : Amount();
}

// The array keeps the order of the lines, and linesOf() reads them back in that order.
QJsonArray linesValue(const WorkLines& lines) {
    QJsonArray out;
    for (const WorkLine& l : lines)
        out.append(QJsonObject{{QStringLiteral("pid"), l.pid},
                               {QStringLiteral("quantity"), amountValue(l.quantity)},
                               {QStringLiteral("price"), amountValue(l.price)},
                               {QStringLiteral("amount"), amountValue(l.amount)}});
    return out;
}

// A missing key reads as an empty array, so a worker written without lines comes back without
// lines.
WorkLines linesOf(const QJsonValue& v) {
    WorkLines out;
    for (const QJsonValue& line : v.toArray()) {
        const QJsonObject o = line.toObject();
        out.push_back({o.value(QStringLiteral("pid")).toInt(), amountOf(o.value(QStringLiteral("quantity"))),
                       amountOf(o.value(QStringLiteral("price"))), amountOf(o.value(QStringLiteral("amount")))});
    }
    return out;
}

}  // namespace

// Only a reference to the database is kept, so it must outlive the draft. The path is asked once
// and stays fixed for the life of this object.
DayDraft::DayDraft(const Database& db) : db_(db), path_(db.engine().draftPath()) {}

void DayDraft::write(const Content& content) const {
    if (!db_.isWritable()) return;
    QJsonArray rows;
    for (const DaySheet::TypedLine& line : content.lines) {
        const DayValues& d = line.values;
        QJsonObject o{{QStringLiteral("id"), line.workerId},
                      {QStringLiteral("unt"), d.unt},
                      {QStringLiteral("price"), amountValue(d.price)},
                      {QStringLiteral("workload"), amountValue(d.workload)},
                      {QStringLiteral("wage"), amountValue(d.wage)}};
        // The key is written even when the list is empty: "the file held no rows" must stay
        // different from "not known", which read() recognises by the missing key.
        if (line.typedAgainst) {
            QJsonArray stored;
            for (const StoredRow& r : *line.typedAgainst)
                stored.append(QJsonObject{
                    {QStringLiteral("ord"), r.ord},
                    {QStringLiteral("unt"), r.unt.isNull() ? QJsonValue(QJsonValue::Null) : r.unt.toString()},
                    {QStringLiteral("price"), amountValue(r.price)},
                    {QStringLiteral("workload"), amountValue(r.workload)},
                    {QStringLiteral("wage"), amountValue(r.wage)}});
            o.insert(QStringLiteral("stored"), stored);
        }
        // Written only for a worker with lines, so a draft of a day without them reads as before.
        if (!line.lines.isEmpty()) o.insert(QStringLiteral("lines"), linesValue(line.lines));
        if (line.linesTypedAgainst && !line.linesTypedAgainst->isEmpty())
            o.insert(QStringLiteral("storedLines"), linesValue(*line.linesTypedAgainst));
        rows.append(o);
    }
    const QJsonObject root{{QStringLiteral("day"), texts::edDate(content.day)},
                           {QStringLiteral("rows"), rows}};
    // QSaveFile does not create folders, so the draft's folder has to exist before the file is
    // opened.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes to a temporary file, and only commit() puts it in place of the old draft. A
    // crash in between leaves the previous draft readable.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

std::optional<DayDraft::Content> DayDraft::read() const {
    if (!db_.isWritable()) return std::nullopt;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // At most 16 MiB (1 << 24 bytes) are read. Text that does not parse, a cut text included,
    // gives an empty object without rows, so the result is nothing.
    const QJsonObject root = QJsonDocument::fromJson(file.read(1 << 24)).object();
    Content c;
    c.day = texts::fromEdDate(root.value(QStringLiteral("day")).toString());
    if (!c.day.isValid()) return std::nullopt;
    for (const QJsonValue& v : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        DaySheet::TypedLine line{
            o.value(QStringLiteral("id")).toInt(),
            DayValues{o.value(QStringLiteral("unt")).toString(), amountOf(o.value(QStringLiteral("price"))),
                      amountOf(o.value(QStringLiteral("workload"))),
                      amountOf(o.value(QStringLiteral("wage")))},
            std::nullopt,
            linesOf(o.value(QStringLiteral("lines"))),
            std::nullopt};
        // A draft of an earlier version knows no rows it was typed against: the day as loaded stands in.
        if (o.contains(QStringLiteral("stored"))) {
            StoredRows stored;
            for (const QJsonValue& r : o.value(QStringLiteral("stored")).toArray()) {
                const QJsonObject row = r.toObject();
                // A null method in the file's row becomes an invalid QVariant, apart from an empty
                // text, so that the row compares as the file held it.
                const QJsonValue unt = row.value(QStringLiteral("unt"));
                stored.push_back({row.value(QStringLiteral("ord")).toInt(),
                                  unt.isString() ? QVariant(unt.toString()) : QVariant(),
                                  amountOf(row.value(QStringLiteral("price"))),
                                  amountOf(row.value(QStringLiteral("workload"))),
                                  amountOf(row.value(QStringLiteral("wage")))});
            }
            // Set even when the list is empty, since that says the worker had no rows when the
            // values were typed.
            line.typedAgainst = stored;
            // Lines the file held when they were typed; none written means none held.
            line.linesTypedAgainst = linesOf(o.value(QStringLiteral("storedLines")));
        }
        c.lines.push_back(std::move(line));
    }
    // A draft without a single line has nothing to give back.
    if (c.lines.isEmpty()) return std::nullopt;
    return c;
}

void DayDraft::remove() const {
    if (!db_.isWritable()) return;
    QFile::remove(path_);
}
